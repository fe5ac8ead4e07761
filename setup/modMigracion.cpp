// The predecessor migration's two routines and its rules on names and commands.
#include "modMigracion.h"

#include "platform/FileSystem.h"
#include "platform/LinkFreeFolder.h"
#include "platform/SetupError.h"
#include "platform/Win32Handles.h"
#include "modDeclarate.h"
#include "modFinalizacion.h"
#include "modRegistry.h"
#include "modSystem.h"

namespace modMigracion {

namespace {

// A link among the data files, or a file that has another name too, is not the predecessor's
// data: it is not copied, and the other files are. Any other failure ends the migration.
void CopyDataFile(const LinkFreeFolder& old, const std::string& name, const std::string& dest) {
    UniqueHandle source;
    try {
        source = old.OpenFileToRead(name);
    } catch (const SetupError& e) {
        if (e.Number() == static_cast<int32_t>(links::kErrorStoppedOnLink)) return;
        throw;
    }
    fso::CopyFile(source.get(), dest, true);
}

// The old folder may lie where users may change what the predecessor's installer made
// (directly under C:\): the folder is held and each file read from it without following a
// link, so that no file a link leads to reaches the installation folder. A link at a level of
// the folder ends the migration before anything is copied or removed.
void CopyDataFiles(const std::string& oldFolder, const std::string& installFolder) {
    const LinkFreeFolder old(oldFolder, false);
    WIN32_FIND_DATAA entry;
    UniqueFindHandle find(FindFirstFileA((oldFolder + "*").c_str(), &entry));
    if (!find) RaiseLastError();
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsDataFile(entry.cFileName))
            CopyDataFile(old, entry.cFileName, installFolder + entry.cFileName);
    } while (FindNextFileA(find.get(), &entry));
}

// A shortcut in a folder of the user's own, which another program of the user may have
// turned into a link: removed through its own name, never through a link at the folder or
// at the name, which is refused (and stops the migration as any failure does).
void RemoveUserShortcut(const std::string& folder, const std::string& name, bool force) {
    if (fso::FileExists(folder + name)) LinkFreeFolder(folder, false).RemoveFile(name, force);
}

void RemoveShortcuts(const std::string& predecessor) {
    std::string startMenu = modFinalizacion::CommonProgramsFolder() + predecessor;
    if (fso::FolderExists(startMenu)) fso::DeleteFolder(startMenu, true);
    RemoveUserShortcut(modFinalizacion::DesktopFolder(), predecessor + ".lnk", true);
    // Not forced: a read-only Quick Launch shortcut stays, and so does the entry.
    RemoveUserShortcut(modFinalizacion::QuickLaunchFolder(), predecessor + ".lnk", false);
}

void TakeOver(const std::string& oldFolder, const std::string& installFolder,
              const std::string& predecessor) {
    CopyDataFiles(oldFolder, installFolder);
    fso::DeleteFolder(oldFolder.substr(0, oldFolder.size() - 1), true);
    RemoveShortcuts(predecessor);
}

} // namespace

std::string PredecessorName(const std::string& appName) {
    return appName == "Horvane Pro EU" ? "Tillaro .Net" : "Custovel .Net";
}

std::string PredecessorUninstallKey(const std::string& predecessor) {
    return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + predecessor;
}

std::optional<std::string> OldFolderFromCommand(const std::string& command) {
    if (command.empty()) return std::nullopt;
    std::string rest = command.substr(0, command.size() - 1);
    size_t quote = rest.rfind('\'');
    return (quote == std::string::npos ? rest : rest.substr(quote + 1)) + "\\";
}

bool IsDataFile(const std::string& fileName) {
    std::string extension = modSystem::GetExtension(fileName);
    return extension == "mdb" || extension == "ini" || extension == "cop";
}

bool IsPreviousProductInstalled() {
    std::string predecessor = PredecessorName(modDeclarate::SetupConfig.AppName);
    return modRegistry::RegKeyExists(HKEY_LOCAL_MACHINE, PredecessorUninstallKey(predecessor));
}

void MigratePreviousProductInto(const std::string& installFolder) {
    std::string predecessor = PredecessorName(modDeclarate::SetupConfig.AppName);
    std::string key = PredecessorUninstallKey(predecessor);
    try {
        std::optional<std::string> command = modRegistry::RegReadText(key, "UninstallString");
        std::optional<std::string> oldFolder = command ? OldFolderFromCommand(*command) : std::nullopt;
        if (!oldFolder) return;
        switch (JudgeOldFolder(InspectOldFolder(*oldFolder), ProtectedFoldersFor(installFolder))) {
        case OldFolderVerdict::Refuse:
            return;
        case OldFolderVerdict::Remove:
            TakeOver(*oldFolder, installFolder, predecessor);
            break;
        case OldFolderVerdict::Missing:
            break;
        }
        modRegistry::RegDeleteKey(key);
    } catch (const SetupError&) {
        // The migration ends silently at its first failure; the installation goes on.
    }
}

} // namespace modMigracion
