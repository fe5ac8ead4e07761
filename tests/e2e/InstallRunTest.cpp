// The whole installation as a user makes it with the real program, each run on a machine of
// its own, checked afterwards on that machine's disk and registry.
#include "support/InstallRun.h"
#include "support/Machine.h"
#include "support/Shortcut.h"
#include "ui/tests/Driver.h"

#include <gtest/gtest.h>

#include <shlobj.h>

using namespace e2e;

namespace {

TEST_F(InstallRun, DefaultsPlaceEveryFileWriteTheSettingsAndTheEntryMakeTheShortcutsAndStartTheApplication) {
    Installer run;
    HWND wizard = Start(run);
    ASSERT_NE(wizard, nullptr);
    WalkToFinished(wizard, false);
    uitest::SavePng("install_finished_page.png");
    Finish(run, wizard);

    ExpectLibrariesPlaced();
    ExpectInstalledIn(DefaultFolder(), "en", "0");
    const std::string folder = DefaultFolder();
    struct Link {
        std::string path, target;
    };
    const Link links[] = {{StartMenuFolder() + "Horvane Lite EU.lnk", folder + "HorvaneLite.exe"},
                          {StartMenuFolder() + "Horvane Lite EU Configuration.lnk", folder + "HorvaneConfig.exe"},
                          {SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "Horvane Lite EU.lnk", folder + "HorvaneLite.exe"},
                          {QuickLaunchFolder() + "Horvane Lite EU.lnk", folder + "HorvaneLite.exe"}};
    std::string log;
    for (const Link& link : links) {
        const auto read = ReadShortcut(link.path);
        ASSERT_TRUE(read) << link.path;
        EXPECT_EQ(read->target, link.target);
        EXPECT_EQ(read->workingFolder, folder);
        log += link.path + "\r\n";
    }
    EXPECT_EQ(ReadBytes(folder + "Uninstall.log"), log);
    // the application was started in its folder and outlives the setup program
    ASSERT_TRUE(WaitUntil([&] { return !ReadBytes(folder + "HorvaneLite.log").empty(); }, 30000));
    EXPECT_EQ(ReadBytes(folder + "HorvaneLite.log"), folder.substr(0, folder.size() - 1) + "\r\n");
}

TEST_F(InstallRun, AnotherLanguageAndAFolderFromTheChooserLeadTheSettingsAndTheFiles) {
    CreateFolders("C:\\QvTarget\\Inside\\");
    Installer run;
    HWND wizard = Start(run);
    ASSERT_NE(wizard, nullptr);
    // French from the language list: the list opened, its fifth row clicked
    HWND combo = ChildNamed(wizard, "cmbLanguages");
    HWND list = FindWindowExA(combo, nullptr, "SysListView32", nullptr);
    RECT box;
    GetWindowRect(combo, &box);
    const auto height = [&] {
        RECT r;
        GetWindowRect(combo, &r);
        return r.bottom - r.top;
    };
    const LONG closed = height();
    uitest::ClickAt({box.right - 8, (box.top + box.bottom) / 2});
    ASSERT_TRUE(WaitUntil([&] { return height() > closed; }, 20000)) << "the list opens";
    const RECT row = ListRowRect(list, 4);
    uitest::ClickAt({(row.left + row.right) / 2, (row.top + row.bottom) / 2});
    ASSERT_TRUE(WaitUntil([&] { return height() == closed; }, 20000)) << "a choice closes the list";
    ASSERT_TRUE(ToFolderPageWithoutUpdate(wizard));

    // The chooser: the tree opened on C:, C:\QvTarget found by typing its name, opened.
    ClickButton(wizard, "cmdRuta");
    HWND chooser = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (chooser = run.VisibleWindowWith("TreeFolder1")) != nullptr; }, 20000));
    HWND tree = FindWindowExA(ChildNamed(chooser, "TreeFolder1"), nullptr, "SysTreeView32", nullptr);
    ASSERT_NE(tree, nullptr);
    RECT r;
    GetWindowRect(tree, &r);
    uitest::ClickAt({r.right - 20, r.bottom - 20}); // below the nodes: the tree takes the focus
    TypeKeys("Home Right");
    uitest::WaitForInputIdleOf(chooser); // C: opened before its folders are searched by name
    TypeText("qvtarget");
    TypeKeys("Right");
    uitest::WaitForInputIdleOf(chooser);
    ClickChild(ChildNamed(chooser, "cmdAceptar"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(chooser); }, 20000));
    const std::string folder = "C:\\QvTarget\\Horvane Lite EU\\";
    ASSERT_EQ(PathBoxTextOnce(wizard, folder), folder);

    ClickButton(wizard, "cmdSiguiente");
    ASSERT_TRUE(WaitForPage(wizard, 7, 240000));
    Finish(run, wizard);
    ExpectInstalledIn(folder, "fr", "4");
    EXPECT_FALSE(FolderExists(DefaultFolder()));
    EXPECT_EQ(ReadShortcut(StartMenuFolder() + "Horvane Lite EU.lnk")->target, folder + "HorvaneLite.exe");
}

TEST_F(InstallRun, APathTypedWithoutItsFinalBackslashGetsItBeforeTheInstallationReadsIt) {
    Installer run;
    HWND wizard = Start(run);
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(ToFolderPageWithoutUpdate(wizard));
    ASSERT_TRUE(FocusPathBox(wizard));
    std::string erase = "End";
    for (int i = 0; i < 40; ++i)
        erase += " BackSpace";
    TypeKeys(erase);
    TypeText("C:\\Apps");
    ASSERT_EQ(PathBoxTextOnce(wizard, "C:\\Apps"), "C:\\Apps");
    ClickButton(wizard, "cmdSiguiente"); // the press takes the focus out of the box
    ASSERT_TRUE(WaitForPage(wizard, 7, 240000));
    EXPECT_EQ(PathBoxText(wizard), "C:\\Apps\\");
    Finish(run, wizard);
    ExpectInstalledIn("C:\\Apps\\", "en", "0");
    EXPECT_FALSE(FileExists("C:\\AppsDefaultSettings.ini"));
}

TEST_F(InstallRun, InstalledTwiceIntoOneFolderTheLogHoldsEachShortcutTwice) {
    InstallWithDefaults();
    const std::string first = ReadBytes(DefaultFolder() + "Uninstall.log");
    ASSERT_FALSE(first.empty());
    InstallWithDefaults();
    EXPECT_EQ(ReadBytes(DefaultFolder() + "Uninstall.log"), first + first);
}

// The predecessor as a machine would hold it: its uninstall entry, its folder with data
// files (one of them a settings file of the name the installation writes, and one in a
// sub-folder), its Start-menu folder and its two shortcuts.
struct Predecessor {
    std::string folder = SpecialFolder(CSIDL_PROGRAM_FILES) + "Custovel .Net\\";
    std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Custovel .Net";
    std::string startMenu = SpecialFolder(CSIDL_COMMON_PROGRAMS) + "Custovel .Net\\";
    std::string desktopLink = SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "Custovel .Net.lnk";
    std::string quickLaunchLink = QuickLaunchFolder() + "Custovel .Net.lnk";

    void Prepare() const {
        CreateFolders(folder + "Old\\");
        CreateFolders(startMenu);
        for (const char* file :
             {"DATA.MDB", "setup.ini", "x.cop", "DefaultSettings.ini", "readme.txt", "Old\\data.mdb"})
            WriteBytes(folder + file, std::string("old ") + file);
        WriteBytes(startMenu + "Custovel .Net.lnk", "link");
        WriteBytes(desktopLink, "link");
        WriteBytes(quickLaunchLink, "link");
        RegSetText(HKEY_LOCAL_MACHINE, key, "UninstallString",
                   SystemFolder() + "QtvUninstall.exe 'Custovel .Net' '" + folder.substr(0, folder.size() - 1) + "'");
    }
};

TEST_F(InstallRun, APredecessorHandsOverItsDataFilesAndGoesWithItsShortcutsAndEntry) {
    const Predecessor old;
    old.Prepare();
    InstallWithDefaults();
    // the predecessor's settings file replaces the one the installation wrote
    for (const char* file : {"DATA.MDB", "setup.ini", "x.cop", "DefaultSettings.ini"})
        EXPECT_EQ(ReadBytes(DefaultFolder() + file), std::string("old ") + file) << file;
    EXPECT_FALSE(FileExists(DefaultFolder() + "readme.txt"));
    EXPECT_FALSE(FileExists(DefaultFolder() + "data.mdb") && ReadBytes(DefaultFolder() + "data.mdb") == "old Old\\data.mdb");
    EXPECT_FALSE(FolderExists(old.folder));
    EXPECT_FALSE(FolderExists(old.startMenu));
    EXPECT_FALSE(FileExists(old.desktopLink));
    EXPECT_FALSE(FileExists(old.quickLaunchLink));
    EXPECT_FALSE(RegKeyPresent(HKEY_LOCAL_MACHINE, old.key));
    EXPECT_TRUE(RegKeyPresent(HKEY_LOCAL_MACHINE, kUninstallKey));
}

TEST_F(InstallRun, AReadOnlyQuickLaunchShortcutOfThePredecessorStaysAndSoDoesItsEntry) {
    const Predecessor old;
    old.Prepare();
    SetFileAttributesA(old.quickLaunchLink.c_str(), FILE_ATTRIBUTE_READONLY);
    InstallWithDefaults();
    EXPECT_EQ(ReadBytes(DefaultFolder() + "DATA.MDB"), "old DATA.MDB");
    EXPECT_FALSE(FolderExists(old.folder));
    EXPECT_FALSE(FolderExists(old.startMenu));
    EXPECT_FALSE(FileExists(old.desktopLink));
    EXPECT_TRUE(FileExists(old.quickLaunchLink));
    EXPECT_TRUE(RegKeyPresent(HKEY_LOCAL_MACHINE, old.key));
}

} // namespace
