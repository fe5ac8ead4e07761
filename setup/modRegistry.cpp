#include "modRegistry.h"

#include "platform/Win32Handles.h"

namespace modRegistry {

bool RegKeyExists(HKEY Root, const std::string& SubKey) {
    UniqueRegKey key;
    return RegOpenKeyExA(Root, SubKey.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, key.out()) == ERROR_SUCCESS;
}

void RegWriteString(const std::string& SubKey, const std::string& ValueName, const std::string& Value) {
    UniqueRegKey key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, SubKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY,
                        nullptr, key.out(), nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key.get(), ValueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(Value.c_str()),
                   static_cast<DWORD>(Value.size() + 1));
}

std::optional<std::string> RegReadString(const std::string& SubKey, const std::string& ValueName) {
    UniqueRegKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, SubKey.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, key.out()) !=
        ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    // The value may grow between the two calls: ask again until it fits.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (RegQueryValueExA(key.get(), ValueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ))
            return std::nullopt;
        std::string data(size, '\0');
        LONG result = RegQueryValueExA(key.get(), ValueName.c_str(), nullptr, &type,
                                       reinterpret_cast<BYTE*>(data.data()), &size);
        if (result == ERROR_MORE_DATA) continue;
        if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
        data.resize(size);
        // Stored text need not end in NUL, and may hold one before its end.
        return data.substr(0, data.find('\0'));
    }
    return std::nullopt;
}

bool RegDeleteKey(const std::string& SubKey) {
    return RegDeleteKeyExA(HKEY_LOCAL_MACHINE, SubKey.c_str(), KEY_WOW64_32KEY, 0) == ERROR_SUCCESS;
}

} // namespace modRegistry
