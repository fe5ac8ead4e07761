#include "MachineFolders.h"

#include "platform/FileSystem.h"
#include "platform/Win32Handles.h"
#include "modMigracion.h"

#include <algorithm>

std::string UninstallKey(const std::string& product) {
    return modMigracion::PredecessorUninstallKey(product);
}

void DeleteUninstallKey(const std::string& product) {
    UniqueRegKey key;
    std::string path = UninstallKey(product);
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, key.out()) !=
        ERROR_SUCCESS)
        return;
    RegDeleteTreeA(key.get(), nullptr);
    key.reset();
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), KEY_WOW64_32KEY, 0);
}

void RemovePath(const std::string& path) {
    try {
        if (fso::FolderExists(path)) fso::DeleteFolder(path, true);
        if (fso::FileExists(path)) fso::DeleteFile(path, true);
    } catch (...) {
    }
}

