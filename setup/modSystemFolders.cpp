// Folder queries of modSystem.
#include "modSystem.h"

#include "subMain.h"

#include <shlobj.h>

namespace modSystem {

std::string SystemDirectory() {
    // A 32-bit program under WoW64 asks for the 32-bit system folder itself.
    char buffer[512];
    UINT n = subMain::Check32BitSystem() ? GetSystemDirectoryA(buffer, sizeof buffer)
                                         : GetSystemWow64DirectoryA(buffer, sizeof buffer);
    if (n >= sizeof buffer) n = 0;
    return std::string(buffer, n) + "\\";
}

std::string ProgramFilesDirectory() {
    return SpecialFolder(CSIDL_PROGRAM_FILES);
}

std::string AppDataDirectory() {
    return SpecialFolder(CSIDL_APPDATA);
}

std::string TempDirectory() {
    char buffer[512];
    DWORD n = GetTempPathA(sizeof buffer, buffer);
    if (n >= sizeof buffer) n = 0;
    return std::string(buffer, n);
}

std::string SpecialFolder(int32_t Csidl) {
    char buffer[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathA(nullptr, buffer, Csidl, FALSE)) buffer[0] = '\0';
    return std::string(buffer) + "\\";
}

} // namespace modSystem
