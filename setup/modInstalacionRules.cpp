// The installation step's rules that take plain data: where a file goes, the language
// code, the uninstall command, the install date.
#include "modInstalacion.h"

#include "modSystem.h"

#include <array>
#include <cstdio>

namespace modInstalacion {

Placement PlacementOf(const std::string& name, const std::string& systemFolder, LibraryCabinet cabinet) {
    const std::string ext = modSystem::GetExtension(name);
    const bool versioned = cabinet == LibraryCabinet::Runtime102;
    if (ext == "ocx" || ext == "dll") return {systemFolder + name, versioned, true};
    if (ext == "ocx_" || ext == "dll_" || ext == "tlb_" || ext == "olb_")
        return {systemFolder + name.substr(0, name.size() - 1), versioned, false};
    if (ext == "sys") return {systemFolder + "drivers\\" + name, false, false};
    return {systemFolder + name, false, false};
}

std::string LanguageCodeOfIndex(const std::string& index) {
    static constexpr std::array<const char*, 9> kCodes = {"en", "es", "pt", "it", "fr", "es-mx", "ca", "nl", "hr"};
    if (index.size() == 1 && index[0] >= '0' && index[0] <= '8') return kCodes[size_t(index[0] - '0')];
    return "";
}

std::string UninstallCommand(const std::string& systemFolder, const std::string& appName,
                             const std::string& installFolder) {
    std::string folder = installFolder;
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return systemFolder + "QtvUninstall.exe '" + appName + "' '" + folder + "'";
}

std::string InstallDate(const SYSTEMTIME& day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04u%02u%02u", day.wYear, day.wMonth, day.wDay);
    return text;
}

} // namespace modInstalacion
