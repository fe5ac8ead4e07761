// The whole installation as a user makes it with the real program, each run on a machine of
// its own, checked afterwards on that machine's disk and registry.
#include "support/InstallerDriver.h"
#include "support/Machine.h"
#include "support/Shortcut.h"
#include "ui/tests/Driver.h"

#include "TestServer.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <shlobj.h>

using namespace e2e;

namespace {

const std::string kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Horvane Lite EU";

std::string DefaultFolder() {
    return SpecialFolder(CSIDL_PROGRAM_FILES) + "Horvane Lite EU\\";
}
std::string StartMenuFolder() {
    return SpecialFolder(CSIDL_COMMON_PROGRAMS) + "Horvane Lite EU\\";
}
std::string QuickLaunchFolder() {
    return SpecialFolder(CSIDL_APPDATA) + "Microsoft\\Internet Explorer\\Quick Launch\\";
}
std::string CabinetFolder() {
    return TempFolder() + "QTV\\";
}

void CreateFolders(const std::string& path) {
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
}

size_t EntriesIn(const std::string& folder) {
    size_t n = 0;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        if (strcmp(found.cFileName, ".") && strcmp(found.cFileName, "..")) ++n;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return n;
}

std::string Today() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    char text[16];
    snprintf(text, sizeof text, "%04u%02u%02u", t.wYear, t.wMonth, t.wDay);
    return text;
}

class InstallRun : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateFrameworkKey();
        CreateFolders(QuickLaunchFolder()); // a machine whose Quick Launch bar exists
    }

    // Starts the program and waits for its wizard.
    HWND Start(Installer& run) {
        HWND wizard = run.WaitForWizard();
        EXPECT_NE(wizard, nullptr);
        return wizard;
    }

    // Next on pages 0 to 2, the update box left ticked or not, until page 7 is shown.
    static void WalkToFinished(HWND wizard, bool checkForUpdates) {
        ClickButton(wizard, "cmdSiguiente");
        ASSERT_TRUE(WaitForPage(wizard, 1, 20000));
        if (!checkForUpdates) ClickChild(ChildNamed(wizard, "chkUpdate"));
        ClickButton(wizard, "cmdSiguiente");
        ASSERT_TRUE(WaitForPage(wizard, 2, 20000));
        ClickButton(wizard, "cmdSiguiente");
        ASSERT_TRUE(WaitForPage(wizard, 7, 240000)) << "the installation did not end on page 7";
    }

    // Finish, and the program's end.
    static void Finish(Installer& run, HWND wizard) {
        ClickButton(wizard, "cmdSalir");
        EXPECT_EQ(run.WaitForExit(), 0u);
    }

    // A whole run with the defaults: Next, Next, Next, Finish.
    void InstallWithDefaults(bool checkForUpdates = false, const std::string& exe = InstallerPath()) {
        Installer run(exe);
        HWND wizard = Start(run);
        ASSERT_NE(wizard, nullptr);
        WalkToFinished(wizard, checkForUpdates);
        Finish(run, wizard);
    }
};

// Every file of the two library cabinets where its extension sends it, and the libraries
// among them registered.
void ExpectLibrariesPlaced() {
    const std::string sys = SystemFolder();
    for (const char* file : {"qelvanlink.dll", "QvDevice.dll", "QvDevices.txt", "drivers\\qvusb.sys", "QvRuntime.dll",
                             "QvGrid.ocx", "QvTypes.tlb", "QtvUninstall.exe", "extract32.exe"})
        EXPECT_TRUE(FileExists(sys + file)) << file;
    for (const char* notThere : {"qelvanlink.dll_", "QvTypes.tlb_", "qvusb.sys"})
        EXPECT_FALSE(FileExists(sys + notThere)) << notThere;
    for (const char* registered : {"QvDevice.dll", "QvRuntime.dll", "QvGrid.ocx"})
        EXPECT_EQ(ControlMarks(registered), "UR") << registered;
    // the terminal library arrives usable, unregistered, with its twelve exports
    HMODULE library = LoadLibraryA((sys + "qelvanlink.dll").c_str());
    ASSERT_NE(library, nullptr);
    for (const char* name : {"QELVAN_INIT", "QELVAN_INITEX", "QELVAN_CLOSE", "QELVAN_LASTERROR", "QELVAN_SENDCMD",
                             "QELVAN_SENDDATA", "QELVAN_SENDCMDDATA", "QELVAN_READDATA1", "QELVAN_READMEMORY",
                             "QELVAN_READDATA2", "QELVAN_READDB", "QELVAN_READDATA"})
        EXPECT_NE(reinterpret_cast<void*>(GetProcAddress(library, name)), nullptr) << name;
    FreeLibrary(library);
}

// The application with its stored sub-folders, the settings files in language `code`, the
// uninstall entry, and no cabinet left behind.
void ExpectInstalledIn(const std::string& folder, const std::string& code, const std::string& index) {
    for (const char* file : {"HorvaneLite.exe", "HorvaneConfig.exe", "Data\\Terminals.ini", "Reports\\Monthly.txt"})
        EXPECT_TRUE(FileExists(folder + file)) << folder + file;
    EXPECT_FALSE(FileExists(folder + "103.cab"));
    EXPECT_EQ(ReadBytes(folder + "DefaultSettings.ini"), "[Language]\r\nLanguage=" + code + "\r\n");
    EXPECT_EQ(ReadBytes(SpecialFolder(CSIDL_APPDATA) + "Horvane Lite EU\\UserSettings.ini"),
              "[CurrentSettings]\r\nLanguage=" + code + "\r\n");
    EXPECT_TRUE(FolderExists(CabinetFolder()));
    EXPECT_EQ(EntriesIn(CabinetFolder()), 0u) << "the cabinet folder is left empty";

    const std::string withoutSlash = folder.substr(0, folder.size() - 1);
    const std::pair<const char*, std::string> values[] = {
        {"DisplayName", "Horvane Lite EU"},
        {"DisplayIcon", "HorvaneLite.exe"},
        {"Publisher", "Quantavel"},
        {"DisplayVersion", "1.6"},
        {"InstallDate", Today()},
        {"UninstallString", SystemFolder() + "QtvUninstall.exe 'Horvane Lite EU' '" + withoutSlash + "'"},
        {"Language", index},
    };
    for (const auto& [name, value] : values)
        EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, kUninstallKey, name).value_or("(missing)"), value) << name;
}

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
    // French from the language list, with the keyboard once the list is open
    RECT list;
    GetWindowRect(ChildNamed(wizard, "cmbLanguages"), &list);
    uitest::ClickAt({list.right - 8, (list.top + list.bottom) / 2});
    uitest::Pump(500);
    TypeKeys("Down Down Down Down");
    ClickAt(wizard, 2500, 3000); // the page: the list closes as the focus leaves it
    ClickButton(wizard, "cmdSiguiente");
    ASSERT_TRUE(WaitForPage(wizard, 1, 20000));
    ClickChild(ChildNamed(wizard, "chkUpdate"));
    ClickButton(wizard, "cmdSiguiente");
    ASSERT_TRUE(WaitForPage(wizard, 2, 20000));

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
    uitest::Pump(500);
    TypeText("qvtarget");
    TypeKeys("Right");
    uitest::Pump(500);
    ClickChild(ChildNamed(chooser, "cmdAceptar"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(chooser); }, 20000));
    const std::string folder = "C:\\QvTarget\\Horvane Lite EU\\";
    ASSERT_EQ(PathBoxText(wizard), folder);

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
    ClickButton(wizard, "cmdSiguiente");
    ASSERT_TRUE(WaitForPage(wizard, 1, 20000));
    ClickChild(ChildNamed(wizard, "chkUpdate"));
    ClickButton(wizard, "cmdSiguiente");
    ASSERT_TRUE(WaitForPage(wizard, 2, 20000));
    ClickChild(ChildNamed(wizard, "txtPath"));
    std::string erase = "End";
    for (int i = 0; i < 40; ++i)
        erase += " BackSpace";
    TypeKeys(erase);
    TypeText("C:\\Apps");
    ASSERT_EQ(PathBoxText(wizard), "C:\\Apps");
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
// files (and one in a sub-folder), its Start-menu folder and its two shortcuts.
struct Predecessor {
    std::string folder = SpecialFolder(CSIDL_PROGRAM_FILES) + "Custovel .Net\\";
    std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Custovel .Net";
    std::string startMenu = SpecialFolder(CSIDL_COMMON_PROGRAMS) + "Custovel .Net\\";
    std::string desktopLink = SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "Custovel .Net.lnk";
    std::string quickLaunchLink = QuickLaunchFolder() + "Custovel .Net.lnk";

    void Prepare() const {
        CreateFolders(folder + "Old\\");
        CreateFolders(startMenu);
        for (const char* file : {"DATA.MDB", "setup.ini", "x.cop", "readme.txt", "Old\\data.mdb"})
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
    for (const char* file : {"DATA.MDB", "setup.ini", "x.cop"})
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

// The update servers of the test build's settings offer a newer 102.cab: the installed
// files of that cabinet are the download's when its signature holds, the built-in ones when
// not. The download cabinet holds one file, Update.txt, which the built-in one lacks.
class UpdatedInstallRun : public InstallRun {
  protected:
    void InstallOffering(const std::string& cabinet) {
        const std::string reply = "20160524134210" "20301231235959" "20161014180021"; // only 102 newer
        TestServer server({{"/update1/serial/check_update.php?p=Custovel%20.NET", Answer::Body(reply)},
                           {"/download1/downloads/cabs/librerias.cab", Answer::Body(cabinet)}},
                          QV_UPDATE_TEST_PORT);
        InstallWithDefaults(true, TestSettingsInstallerPath());
        requests = server.Requests();
    }
    std::vector<std::string> requests;
};

TEST_F(UpdatedInstallRun, AVerifiedNewerCabinetIsTheOneInstalled) {
    InstallOffering(TestCabinet("newer-publisher.cab"));
    EXPECT_EQ(requests, (std::vector<std::string>{"GET /update1/serial/check_update.php?p=Custovel%20.NET",
                                                  "GET /download1/downloads/cabs/librerias.cab"}));
    EXPECT_TRUE(FileExists(SystemFolder() + "Update.txt"));
    EXPECT_FALSE(FileExists(SystemFolder() + "QvRuntime.dll")) << "the built-in 102.cab was installed";
    EXPECT_TRUE(FileExists(SystemFolder() + "qelvanlink.dll")); // 101.cab stays the built-in one
}

TEST_F(UpdatedInstallRun, ATamperedDownloadLeavesTheBuiltInCabinetInstalled) {
    InstallOffering(WithContentByteChanged(TestCabinet("newer-publisher.cab")));
    EXPECT_FALSE(FileExists(SystemFolder() + "Update.txt"));
    EXPECT_TRUE(FileExists(SystemFolder() + "QvRuntime.dll"));
    EXPECT_EQ(ControlMarks("QvRuntime.dll"), "UR");
}

} // namespace
