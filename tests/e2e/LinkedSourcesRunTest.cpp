// The setup program copies files out of folders that another program of the same user may
// change: data.ini and fondo.jpg from beside itself, and the predecessor's data files from its
// old folder, which users may change when it lies outside Program Files. A link made there to
// a file the user may not read, or a second name given to such a file, would have the elevated
// program copy that file into the installation folder, which every user can read. Neither is
// copied; the other files are.
#include "support/InstallRun.h"
#include "support/Machine.h"

#include "FolderLinks.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <ostream>

using namespace e2e;

namespace {

const char kSecret[] = "[Secret]\r\nKey=only administrators may read this\r\n";

struct Case {
    const char* name;
    bool hard; // a second name of the file rather than a symbolic link to it
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

constexpr Case kCases[] = {
    {"UnixSymbolicLink", false},
    {"HardLink", true},
};

// A file of the system's that the links lead to.
std::string SystemsSecret() {
    const std::string secret = SpecialFolder(CSIDL_WINDOWS) + "qv-secret.ini";
    WriteBytes(secret, kSecret);
    return secret;
}

class LinkedSourcesRun : public InstallRun, public ::testing::WithParamInterface<Case> {
  protected:
    // `link` made to `target` as the case says.
    static bool MakeCaseLink(const std::string& link, const std::string& target) {
        return GetParam().hard ? MakeHardLink(link, target) : MakeLink(LinkKind::Unix, link, target);
    }
};

TEST_P(LinkedSourcesRun, ALinkBesideTheProgramIsNotCopiedAndTheOtherOptionalFileIs) {
    const std::string downloads = TempFolder() + "Downloads\\";
    const std::string program = downloads + "installer-horvanelite.exe";
    CreateFolders(downloads);
    ASSERT_TRUE(CopyFileA(InstallerPath().c_str(), program.c_str(), FALSE));
    const std::string secret = SystemsSecret();
    ASSERT_TRUE(MakeCaseLink(downloads + "data.ini", secret));
    WriteBytes(downloads + "fondo.jpg", "the user's picture");

    InstallWithDefaults(false, program);

    EXPECT_FALSE(FileExists(DefaultFolder() + "data.ini")) << ReadBytes(DefaultFolder() + "data.ini");
    EXPECT_EQ(ReadBytes(DefaultFolder() + "fondo.jpg"), "the user's picture");
    EXPECT_EQ(ReadBytes(secret), kSecret);
    ExpectInstalledIn(DefaultFolder(), "en", "0");
}

// The predecessor directly under C:\, where users may change what its installer made.
TEST_P(LinkedSourcesRun, ALinkAmongThePredecessorsDataFilesIsNotCopiedAndTheOtherDataFilesAre) {
    const std::string old = "C:\\Custovel .Net\\";
    CreateFolders(old);
    WriteBytes(old + "DATA.MDB", "old DATA.MDB");
    WriteBytes(old + "x.cop", "old x.cop");
    const std::string secret = SystemsSecret();
    ASSERT_TRUE(MakeCaseLink(old + "planted.ini", secret));
    RegSetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Custovel .Net",
               "UninstallString", SystemFolder() + "QtvUninstall.exe 'Custovel .Net' 'C:\\Custovel .Net'");

    InstallWithDefaults();

    EXPECT_FALSE(FileExists(DefaultFolder() + "planted.ini")) << ReadBytes(DefaultFolder() + "planted.ini");
    EXPECT_EQ(ReadBytes(DefaultFolder() + "DATA.MDB"), "old DATA.MDB");
    EXPECT_EQ(ReadBytes(DefaultFolder() + "x.cop"), "old x.cop");
    EXPECT_EQ(ReadBytes(secret), kSecret);
    EXPECT_TRUE(RegKeyPresent(HKEY_LOCAL_MACHINE, kUninstallKey));
}

INSTANTIATE_TEST_SUITE_P(Linked, LinkedSourcesRun, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
