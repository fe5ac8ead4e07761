#include "modRegistry.h"

#include "platform/Win32Handles.h"

#include <cstdint>
#include <cstring>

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

namespace {

struct RawValue {
    DWORD type = REG_NONE;
    std::string data;
};

std::optional<RawValue> ReadRaw(const std::string& SubKey, const std::string& ValueName) {
    UniqueRegKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, SubKey.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, key.out()) !=
        ERROR_SUCCESS)
        return std::nullopt;
    RawValue value;
    DWORD size = 0;
    // The value may grow between the two calls: ask again until it fits.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (RegQueryValueExA(key.get(), ValueName.c_str(), nullptr, &value.type, nullptr, &size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        value.data.assign(size, '\0');
        LONG result = RegQueryValueExA(key.get(), ValueName.c_str(), nullptr, &value.type,
                                       reinterpret_cast<BYTE*>(value.data.data()), &size);
        if (result == ERROR_MORE_DATA) continue;
        if (result != ERROR_SUCCESS) return std::nullopt;
        value.data.resize(size);
        return value;
    }
    return std::nullopt;
}

std::optional<std::string> AsText(const RawValue& value) {
    switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        // Stored text need not end in NUL, and may hold one before its end.
        return value.data.substr(0, value.data.find('\0'));
    case REG_DWORD: {
        int32_t number = 0;
        if (value.data.size() != sizeof number) return std::nullopt;
        std::memcpy(&number, value.data.data(), sizeof number);
        return std::to_string(number);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<std::string> RegReadText(const std::string& SubKey, const std::string& ValueName) {
    std::optional<RawValue> value = ReadRaw(SubKey, ValueName);
    return value ? AsText(*value) : std::nullopt;
}

bool RegDeleteKey(const std::string& SubKey) {
    return RegDeleteKeyExA(HKEY_LOCAL_MACHINE, SubKey.c_str(), KEY_WOW64_32KEY, 0) == ERROR_SUCCESS;
}

} // namespace modRegistry
