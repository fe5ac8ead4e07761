// The setup program writes and removes files in folders of the user's own profile, which
// another program of the same user may have turned into links to the system's files and
// folders before the start: the settings folder, the desktop and Quick Launch shortcuts, and
// the predecessor's desktop shortcut that the migration removes. Nothing is written or
// removed through such a link; the rest of the installation goes on.
#include "support/InstallRun.h"
#include "support/Machine.h"

#include "FolderLinks.h"

#include <gtest/gtest.h>

#include <shlobj.h>

using namespace e2e;

namespace {

const char kOwn[] = "the system's own\r\n";

std::string WithoutFinalBackslash(const std::string& folder) {
    return folder.substr(0, folder.size() - 1);
}

// A predecessor whose old folder exists, so that the migration goes as far as its shortcuts.
void InstallPredecessor() {
    const std::string folder = SpecialFolder(CSIDL_PROGRAM_FILES) + "Custovel .Net\\";
    CreateFolders(folder);
    WriteBytes(folder + "Old.mdb", "old data");
    RegSetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Custovel .Net",
               "UninstallString",
               SystemFolder() + "QtvUninstall.exe 'Custovel .Net' '" + WithoutFinalBackslash(folder) + "'");
}

TEST_F(InstallRun, LinksInTheUsersFoldersLeadNoWriteOrRemovalIntoTheSystemsFiles) {
    const std::string system = SpecialFolder(CSIDL_WINDOWS) + "qv-system-files\\";
    for (const char* folder : {"settings\\", "quick\\"})
        CreateFolders(system + folder);
    WriteBytes(system + "settings\\UserSettings.ini", kOwn);
    WriteBytes(system + "desktop.lnk", kOwn);
    WriteBytes(system + "old-desktop.lnk", kOwn);
    const std::string desktop = SpecialFolder(CSIDL_DESKTOPDIRECTORY);
    ASSERT_TRUE(RemoveDirectoryA(WithoutFinalBackslash(QuickLaunchFolder()).c_str()));
    const std::pair<std::string, std::string> links[] = {
        {SpecialFolder(CSIDL_APPDATA) + "Horvane Lite EU", system + "settings"},
        {desktop + "Horvane Lite EU.lnk", system + "desktop.lnk"},
        {WithoutFinalBackslash(QuickLaunchFolder()), system + "quick"},
        {desktop + "Custovel .Net.lnk", system + "old-desktop.lnk"},
    };
    for (const auto& [link, target] : links)
        ASSERT_TRUE(MakeLink(LinkKind::Unix, link, target)) << link;
    InstallPredecessor();

    InstallWithDefaults();

    EXPECT_EQ(ReadBytes(system + "settings\\UserSettings.ini"), kOwn);
    EXPECT_EQ(ReadBytes(system + "desktop.lnk"), kOwn);
    EXPECT_EQ(ReadBytes(system + "old-desktop.lnk"), kOwn);
    EXPECT_EQ(EntriesIn(system + "quick\\"), 0u);
    EXPECT_EQ(EntriesIn(system + "settings\\"), 1u);
    // What does not go through the user's folders is done as always.
    ExpectLibrariesPlaced();
    const std::string folder = DefaultFolder();
    EXPECT_EQ(ReadBytes(folder + "DefaultSettings.ini"), "[Language]\r\nLanguage=en\r\n");
    EXPECT_EQ(ReadBytes(folder + "Old.mdb"), "old data") << "the migration ran up to the shortcuts";
    EXPECT_EQ(ReadBytes(folder + "Uninstall.log"), StartMenuFolder() + "Horvane Lite EU.lnk\r\n" +
                                                       StartMenuFolder() +
                                                       "Horvane Lite EU Configuration.lnk\r\n")
        << "only the shortcuts made are listed";
}

} // namespace
