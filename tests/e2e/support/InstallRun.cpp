#include "InstallRun.h"

#include "Machine.h"
#include "tests/support/TempFolder.h"

#include <shlobj.h>

#include <cstring>
#include <utility>

namespace e2e {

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
std::string UserCabinetFolder() {
    return TempFolder() + "QTV\\";
}

std::string WindowsTempFolder() {
    char windows[MAX_PATH];
    return std::string(windows, GetSystemWindowsDirectoryA(windows, MAX_PATH)) + "\\Temp\\";
}

std::vector<std::string> CabinetFoldersLeft() {
    std::vector<std::string> left;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((WindowsTempFolder() + "QTV*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return left;
    do {
        left.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return left;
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

void InstallRun::SetUp() {
    CreateFrameworkKey();
    CreateFolders(QuickLaunchFolder());
}

HWND InstallRun::Start(Installer& run) {
    HWND wizard = run.WaitForWizard();
    EXPECT_NE(wizard, nullptr);
    return wizard;
}

void InstallRun::WalkToFinished(HWND wizard, bool checkForUpdates) {
    ClickButton(wizard, "cmdSiguiente");
    ASSERT_TRUE(WaitForPage(wizard, 1, 20000));
    if (!checkForUpdates) ClickChild(ChildNamed(wizard, "chkUpdate"));
    ClickButton(wizard, "cmdSiguiente");
    ASSERT_TRUE(WaitForPage(wizard, 2, 20000));
    ClickButton(wizard, "cmdSiguiente");
    ASSERT_TRUE(WaitForPage(wizard, 7, 240000)) << "the installation did not end on page 7";
}

void InstallRun::Finish(Installer& run, HWND wizard) {
    ClickButton(wizard, "cmdSalir");
    EXPECT_EQ(run.WaitForExit(), 0u);
}

void InstallRun::InstallWithDefaults(bool checkForUpdates, const std::string& exe) {
    Installer run(exe);
    HWND wizard = Start(run);
    ASSERT_NE(wizard, nullptr);
    WalkToFinished(wizard, checkForUpdates);
    Finish(run, wizard);
}

void ExpectLibrariesPlaced() {
    const std::string sys = SystemFolder();
    for (const char* file :
         {"qelvanlink.dll", "QvDevice.dll", "QvDevices.txt", "drivers\\qvusb.sys", "QvRuntime.dll",
          "QvGrid.ocx", "QvTypes.tlb", "QtvUninstall.exe", "extract32.exe"})
        EXPECT_TRUE(FileExists(sys + file)) << file;
    for (const char* notThere : {"qelvanlink.dll_", "QvTypes.tlb_", "qvusb.sys"})
        EXPECT_FALSE(FileExists(sys + notThere)) << notThere;
    for (const char* registered : {"QvDevice.dll", "QvRuntime.dll", "QvGrid.ocx"})
        EXPECT_EQ(ControlMarks(registered), "UR") << registered;
    // the terminal library arrives usable, unregistered, with its twelve exports
    HMODULE library = LoadLibraryA((sys + "qelvanlink.dll").c_str());
    ASSERT_NE(library, nullptr);
    for (const char* name : {"QELVAN_INIT", "QELVAN_INITEX", "QELVAN_CLOSE", "QELVAN_LASTERROR",
                             "QELVAN_SENDCMD", "QELVAN_SENDDATA", "QELVAN_SENDCMDDATA", "QELVAN_READDATA1",
                             "QELVAN_READMEMORY", "QELVAN_READDATA2", "QELVAN_READDB", "QELVAN_READDATA"})
        EXPECT_NE(reinterpret_cast<void*>(GetProcAddress(library, name)), nullptr) << name;
    FreeLibrary(library);
}

void ExpectInstalledIn(const std::string& folder, const std::string& code, const std::string& index) {
    for (const char* file :
         {"HorvaneLite.exe", "HorvaneConfig.exe", "Data\\Terminals.ini", "Reports\\Monthly.txt"})
        EXPECT_TRUE(FileExists(folder + file)) << folder + file;
    EXPECT_FALSE(FileExists(folder + "103.cab"));
    EXPECT_EQ(ReadBytes(folder + "DefaultSettings.ini"), "[Language]\r\nLanguage=" + code + "\r\n");
    EXPECT_EQ(ReadBytes(SpecialFolder(CSIDL_APPDATA) + "Horvane Lite EU\\UserSettings.ini"),
              "[CurrentSettings]\r\nLanguage=" + code + "\r\n");
    EXPECT_EQ(CabinetFoldersLeft(), std::vector<std::string>{}) << "the cabinet folder goes with all in it";

    const std::string withoutSlash = folder.substr(0, folder.size() - 1);
    const std::pair<const char*, std::string> values[] = {
        {"DisplayName", "Horvane Lite EU"},
        {"DisplayIcon", "HorvaneLite.exe"},
        {"Publisher", "Quantavel"},
        {"DisplayVersion", "1.6"},
        {"InstallDate", testsupport::Today()},
        {"UninstallString", SystemFolder() + "QtvUninstall.exe 'Horvane Lite EU' '" + withoutSlash + "'"},
        {"Language", index},
    };
    for (const auto& [name, value] : values)
        EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, kUninstallKey, name).value_or("(missing)"), value) << name;
}

} // namespace e2e
