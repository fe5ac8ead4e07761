// The installation step's sequence on wizard page 6.
#include "modInstalacion.h"

#include "modDeclarate.h"
#include "modLanguage.h"
#include "modMigracion.h"
#include "modRegistry.h"
#include "modResources.h"
#include "modSystem.h"
#include "modUpdateCabinetFolder.h"
#include "modUpdateCabinetRecord.h"
#include "platform/FileSystem.h"
#include "platform/LinkFreeFolder.h"
#include "platform/SetupError.h"
#include "windows/frmMain.h"

#include <vector>

namespace modInstalacion {

namespace {

using modDeclarate::SetupConfig;
using modLanguage::GetText;

struct Paths {
    std::string cabinets, extraction, system, installation, settings;
};

Paths FormPaths() {
    Paths p;
    p.cabinets = modUpdate::CabinetFolder();
    p.extraction = p.cabinets.empty() ? "" : p.cabinets + "extract\\";
    p.system = modSystem::SystemDirectory();
    p.installation = frmMain().txtPath.Text();
    p.settings = modSystem::AppDataDirectory() + SetupConfig.AppName + "\\";
    return p;
}

void ShowInfo(const char* key, const std::string& name) {
    frmMain().lblInstallInfo.SetCaption(GetText(key) + ": " + name);
}

// The files directly in `folder`, in the platform's order: read-only, hidden, system and
// archive files as well as plain ones, no folders.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
            names.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
}

// Moves every file of the extraction folder by the placement rules, then registers the
// libraries among them, so that a library finds the others of its cabinet in place.
void PlaceLibraries(const Paths& p, LibraryCabinet cabinet) {
    std::vector<std::string> registration;
    for (const std::string& name : FilesIn(p.extraction)) {
        ShowInfo("install_library_copy", name);
        const Placement place = PlacementOf(name, p.system, cabinet);
        if (place.Register) registration.push_back(name);
        if (place.UseMoveDll)
            modSystem::MoveDll(p.extraction + name, place.Dest);
        else
            modSystem::MoveFile(p.extraction + name, place.Dest);
    }
    for (const std::string& name : registration) {
        ShowInfo("install_library_register", name);
        modSystem::RegisterLibrary(p.system + name);
    }
}

// Extracts Folder + cab into `destination` only when it holds the bytes the update step
// wrote or verified, and holds it so that they cannot change until the extraction tool is done.
void ExtractRecordedCabinet(const std::string& folder, const std::string& cab,
                            const std::string& destination) {
    UniqueHandle held = modUpdate::OpenRecordedCabinet(folder + cab, cab);
    if (held) ExtractCabinetTo(folder, cab, destination);
}

// In an extraction folder made anew and held for the cabinet inside the cabinet folder, so
// that nothing but the cabinet's own files is placed and registered. Without a cabinet
// folder of this run's own, no cabinet is installed.
void InstallLibraryCabinet(const Paths& p, const std::string& cab, LibraryCabinet cabinet) {
    if (p.cabinets.empty()) return;
    {
        UniqueHandle folder = MakeWorkFolder(p.extraction);
        if (!folder) return;
        modSystem::MoveFile(p.cabinets + cab, p.extraction + cab);
        ExtractRecordedCabinet(p.extraction, cab, p.extraction);
        modSystem::DeleteFile(p.extraction + cab, true);
        PlaceLibraries(p, cabinet);
    }
    modSystem::RemoveDirectory(p.extraction, true);
}

void InstallApplication(const Paths& p) {
    frmMain().lblInstallInfo.SetCaption(GetText("install_extract"));
    // Straight from the cabinet folder: the installation folder is not the program's alone.
    if (!p.cabinets.empty()) ExtractRecordedCabinet(p.cabinets, "103.cab", p.installation);
}

std::string OwnFolder() {
    char path[MAX_PATH];
    const std::string self(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
    return self.substr(0, self.find_last_of('\\') + 1);
}

// The program's own folder is the user's (a downloads folder): each file is read from it
// without following a link, at any level of the folder or at the file's name, and only when it
// has no other name, so that neither a link nor a second name there can have a file the user
// may not read copied where every user can. A missing file, a link, a second name or any other
// failure skips the file without a word, as every failed routine of the step is skipped.
void CopyOptionalFile(const LinkFreeFolder& own, const std::string& name, const Paths& p) {
    try {
        fso::CopyFile(own.OpenFileToRead(name).get(), p.installation + name, true);
    } catch (const SetupError&) {
    }
}

void CopyOptionalFiles(const Paths& p) {
    try {
        const LinkFreeFolder own(OwnFolder(), false);
        for (const char* name : {"data.ini", "fondo.jpg"})
            CopyOptionalFile(own, name, p);
    } catch (const SetupError&) {
    }
}

void InstallServices(const Paths& p) {
    for (size_t i = 1; i < SetupConfig.Services.size(); ++i)
        modSystem::InstallService(SetupConfig.Services[i].Key,
                                  p.installation + SetupConfig.Services[i].Value);
}

std::string SettingsText(const char* section, const std::string& code) {
    return std::string(section) + "\r\nLanguage=" + code + "\r\n";
}

void WriteSettingsFile(const std::string& path, const char* section, const std::string& code) {
    if (fso::FileExists(path)) modSystem::DeleteFile(path, true);
    try {
        fso::WriteFile(path, SettingsText(section, code));
    } catch (const SetupError&) {
    }
}

// The user's settings folder lies in the user's profile, where another program of the user
// may put a link at any level: the folder is made, and the file replaced, without following
// one. A link, or any other failure, skips the file.
void WriteUserSettings(const Paths& p, const std::string& code) {
    try {
        LinkFreeFolder(p.settings, true)
            .WriteNewFile("UserSettings.ini", SettingsText("[CurrentSettings]", code), true);
    } catch (const SetupError&) {
    }
}

void WriteUninstallEntry(const Paths& p) {
    const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + SetupConfig.AppName;
    SYSTEMTIME today;
    GetLocalTime(&today);
    modRegistry::RegWriteString(key, "DisplayName", SetupConfig.AppName);
    modRegistry::RegWriteString(key, "DisplayIcon", SetupConfig.Executable);
    modRegistry::RegWriteString(key, "Publisher", "Quantavel");
    modRegistry::RegWriteString(key, "DisplayVersion", SetupConfig.AppVersion);
    modRegistry::RegWriteString(key, "InstallDate", InstallDate(today));
    modRegistry::RegWriteString(key, "UninstallString",
                                UninstallCommand(p.system, SetupConfig.AppName, p.installation));
    modRegistry::RegWriteString(key, "Language", frmMain().cmbLanguages.SelectedIndex());
}

} // namespace

namespace {

// Clears SuppressErrors when it goes, whatever ends the step's frame.
struct ReportsBackOn {
    ~ReportsBackOn() { modDeclarate::SuppressErrors = false; }
};

void EndOnPage7() {
    ReportsBackOn reports;
    modUpdate::RemoveCabinetFolder(); // its cabinets are used or refused by now
    frmMainForm& m = frmMain();
    m.barInstall.Start(false);
    m.DibujarSeccion(modDeclarate::page::kFinished);
}

void InstallEverything() {
    frmMainForm& m = frmMain();
    const Paths p = FormPaths();
    // The extraction folder is made anew for each library cabinet, the settings folder when
    // its file is written.
    modSystem::CreateDirectory(p.installation);
    modResources::SaveResource("EXTRACT", "DLLS", p.system + "extract32.exe");
    InstallLibraryCabinet(p, "101.cab", LibraryCabinet::Devices101);
    InstallLibraryCabinet(p, "102.cab", LibraryCabinet::Runtime102);
    InstallApplication(p);
    CopyOptionalFiles(p);
    InstallServices(p);
    const std::string code = LanguageCodeOfIndex(m.cmbLanguages.SelectedIndex());
    WriteUserSettings(p, code);
    WriteSettingsFile(p.installation + "DefaultSettings.ini", "[Language]", code);
    if (modMigracion::IsPreviousProductInstalled()) modMigracion::MigratePreviousProduct();
    WriteUninstallEntry(p);
}

} // namespace

void RunOnPage6(const std::function<void()>& work) {
    frmMainForm& m = frmMain();
    modDeclarate::SuppressErrors = true;
    try {
        m.barInstall.Start(true);
        m.lblTooltip.SetCaption(GetText("tooltip_wait"));
        work();
    } catch (...) {
        EndOnPage7();
        throw;
    }
    EndOnPage7();
}

void RunInstallation() {
    RunOnPage6(InstallEverything);
}

} // namespace modInstalacion
