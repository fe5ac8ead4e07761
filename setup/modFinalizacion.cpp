#include "modFinalizacion.h"

#include "platform/FileSystem.h"
#include "platform/LinkFreeFolder.h"
#include "platform/SetupError.h"
#include "platform/ShellLink.h"
#include "modDeclarate.h"
#include "modSystem.h"

#include <shellapi.h>
#include <shlobj.h>

#include <vector>

namespace modFinalizacion {

namespace {

std::string TrimBlanks(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

void AddShortcuts(const std::string& installFolder, const std::vector<KeyValue>& shortcuts,
                  const std::string& folder) {
    for (size_t i = 1; i < shortcuts.size(); ++i)
        AddShortcutIn(installFolder, installFolder + shortcuts[i].Key, folder, shortcuts[i].Value);
}

} // namespace

std::string CommonProgramsFolder() {
    return modSystem::SpecialFolder(CSIDL_COMMON_PROGRAMS);
}

std::string DesktopFolder() {
    return modSystem::SpecialFolder(CSIDL_DESKTOPDIRECTORY);
}

std::string QuickLaunchFolder() {
    return modSystem::SpecialFolder(CSIDL_APPDATA) + "Microsoft\\Internet Explorer\\Quick Launch\\";
}

void CreateShortcutsAndRunIn(const std::string& installFolder, const FinishOptions& options) {
    const SetupConfigRecord& config = modDeclarate::SetupConfig;
    if (options.StartMenu) {
        std::string startMenu = CommonProgramsFolder() + config.AppName + "\\";
        modSystem::CreateDirectory(startMenu);
        AddShortcuts(installFolder, config.ShortcutPrograms, startMenu);
    }
    if (options.Desktop) AddShortcuts(installFolder, config.ShortcutDesktop, DesktopFolder());
    if (options.QuickLaunch) AddShortcuts(installFolder, config.ShortcutQuickLaunch, QuickLaunchFolder());
    if (options.RunApplication) {
        ComApartment com; // the shell may hand the start to COM
        ShellExecuteA(nullptr, nullptr, (installFolder + config.Executable).c_str(), nullptr,
                      installFolder.c_str(), SW_SHOWNORMAL);
    }
}

bool AddShortcutIn(const std::string& installFolder, const std::string& Target, const std::string& Folder,
                   const std::string& LinkName) {
    std::string linkPath = Folder + LinkName + ".lnk";
    try {
        // The desktop and Quick Launch folders are the user's to change: a link there, or
        // at the shortcut's name, is refused rather than written through.
        const std::string contents = shelllink::Contents(Target, FolderOf(Target));
        const size_t split = linkPath.find_last_of('\\') + 1;
        LinkFreeFolder(linkPath.substr(0, split), false).WriteNewFile(linkPath.substr(split), contents);
    } catch (const SetupError&) {
        return false;
    }
    try {
        fso::AppendFile(installFolder + "Uninstall.log", TrimBlanks(linkPath) + "\r\n");
    } catch (const SetupError&) {
    }
    return true;
}

} // namespace modFinalizacion
