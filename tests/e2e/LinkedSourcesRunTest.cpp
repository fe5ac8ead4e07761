// The setup program copies files out of folders that another program of the same user may
// change: data.ini and fondo.jpg from beside itself, and the predecessor's data files from its
// old folder, which users may change when it lies outside Program Files. A link made there to
// a file the user may not read would have the elevated program copy that file into the
// installation folder, which every user can read. A link is not copied; the other files are.
#include "support/InstallRun.h"
#include "support/Machine.h"

#include "FolderLinks.h"

#include <gtest/gtest.h>

#include <shlobj.h>

using namespace e2e;

namespace {

const char kSecret[] = "[Secret]\r\nKey=only administrators may read this\r\n";

// A file of the system's that the links point at.
std::string SystemsSecret() {
    const std::string secret = SpecialFolder(CSIDL_WINDOWS) + "qv-secret.ini";
    WriteBytes(secret, kSecret);
    return secret;
}

TEST_F(InstallRun, ALinkBesideTheProgramIsNotCopiedAndTheOtherOptionalFileIs) {
    const std::string downloads = TempFolder() + "Downloads\\";
    const std::string program = downloads + "installer-horvanelite.exe";
    CreateFolders(downloads);
    ASSERT_TRUE(CopyFileA(InstallerPath().c_str(), program.c_str(), FALSE));
    const std::string secret = SystemsSecret();
    ASSERT_TRUE(MakeLink(LinkKind::Unix, downloads + "data.ini", secret));
    WriteBytes(downloads + "fondo.jpg", "the user's picture");

    InstallWithDefaults(false, program);

    EXPECT_FALSE(FileExists(DefaultFolder() + "data.ini")) << ReadBytes(DefaultFolder() + "data.ini");
    EXPECT_EQ(ReadBytes(DefaultFolder() + "fondo.jpg"), "the user's picture");
    EXPECT_EQ(ReadBytes(secret), kSecret);
    ExpectInstalledIn(DefaultFolder(), "en", "0");
}

// The predecessor directly under C:\, where users may change what its installer made.
TEST_F(InstallRun, ALinkAmongThePredecessorsDataFilesIsNotCopiedAndTheOtherDataFilesAre) {
    const std::string old = "C:\\Custovel .Net\\";
    CreateFolders(old);
    WriteBytes(old + "DATA.MDB", "old DATA.MDB");
    WriteBytes(old + "x.cop", "old x.cop");
    const std::string secret = SystemsSecret();
    ASSERT_TRUE(MakeLink(LinkKind::Unix, old + "Terminals.ini", secret));
    RegSetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Custovel .Net",
               "UninstallString", SystemFolder() + "QtvUninstall.exe 'Custovel .Net' 'C:\\Custovel .Net'");

    InstallWithDefaults();

    EXPECT_FALSE(FileExists(DefaultFolder() + "Terminals.ini"))
        << ReadBytes(DefaultFolder() + "Terminals.ini");
    EXPECT_EQ(ReadBytes(DefaultFolder() + "DATA.MDB"), "old DATA.MDB");
    EXPECT_EQ(ReadBytes(DefaultFolder() + "x.cop"), "old x.cop");
    EXPECT_EQ(ReadBytes(secret), kSecret);
    EXPECT_TRUE(RegKeyPresent(HKEY_LOCAL_MACHINE, kUninstallKey));
}

} // namespace
