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

} // namespace modRegistry
