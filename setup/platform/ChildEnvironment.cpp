#include "ChildEnvironment.h"

#include "Win32Handles.h"

#include <windows.h>

#include <algorithm>
#include <memory>

namespace childenv {

namespace {

constexpr wchar_t kMachineEnvironmentKey[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

bool SameName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

bool NameBefore(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                TRUE) == CSTR_LESS_THAN;
}

void Set(Variables& variables, const std::wstring& name, const std::wstring& value) {
    for (auto& [known, old] : variables)
        if (SameName(known, name)) {
            old = value;
            return;
        }
    variables.emplace_back(name, value);
}

// The name of a block entry: up to its first "=" after the first character, which may be
// "=" itself in the entries that hold the current folder of a drive ("=C:=C:\...").
std::wstring EntryName(const std::wstring& entry) {
    return entry.substr(0, entry.find(L'=', 1));
}

std::vector<std::wstring> Entries(const wchar_t* block) {
    std::vector<std::wstring> entries;
    for (const wchar_t* at = block; at && *at; at += entries.back().size() + 1)
        entries.emplace_back(at);
    return entries;
}

std::wstring WindowsFolder() {
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemWindowsDirectoryW(folder, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(folder, n) : L"";
}

// One value of an open key by its index; none past the last or for a value that is not text.
std::optional<Setting> ReadSetting(HKEY key, DWORD index, DWORD longestName, DWORD longestData) {
    std::wstring name(longestName + 1, L'\0');
    std::vector<BYTE> data(longestData + sizeof(wchar_t));
    DWORD nameLength = longestName + 1, dataSize = longestData, type = 0;
    if (RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize) !=
        ERROR_SUCCESS)
        return std::nullopt;
    Setting setting;
    setting.name.assign(name.data(), nameLength);
    setting.expandable = type == REG_EXPAND_SZ;
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        setting.value.assign(reinterpret_cast<const wchar_t*>(data.data()), dataSize / sizeof(wchar_t));
        setting.value.resize(std::min(setting.value.size(), setting.value.find(L'\0')));
    }
    return setting;
}

std::vector<Setting> MachineSettings() {
    std::vector<Setting> settings;
    UniqueRegKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMachineEnvironmentKey, 0, KEY_QUERY_VALUE, key.out()) !=
        ERROR_SUCCESS)
        return settings;
    DWORD count = 0, longestName = 0, longestData = 0;
    if (RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                         &longestName, &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return settings;
    for (DWORD i = 0; i < count; ++i)
        if (std::optional<Setting> setting = ReadSetting(key.get(), i, longestName, longestData))
            settings.push_back(std::move(*setting));
    return settings;
}

struct EnvironmentStringsDeleter {
    void operator()(wchar_t* block) const { FreeEnvironmentStringsW(block); }
};

} // namespace

std::wstring Expand(const std::wstring& text, const Variables& variables) {
    std::wstring expanded;
    size_t at = 0;
    for (;;) {
        const size_t open = text.find(L'%', at);
        const size_t close = open == std::wstring::npos ? open : text.find(L'%', open + 1);
        if (close == std::wstring::npos) return expanded + text.substr(at);
        expanded += text.substr(at, open - at);
        if (std::optional<std::wstring> value = Find(variables, text.substr(open + 1, close - open - 1))) {
            expanded += *value;
            at = close + 1;
        } else {
            // Kept as written; its closing "%" may open the next reference.
            expanded += text.substr(open, close - open);
            at = close;
        }
    }
}

std::optional<std::wstring> Find(const Variables& variables, const std::wstring& name) {
    for (const auto& [known, value] : variables)
        if (SameName(known, name)) return value;
    return std::nullopt;
}

Variables MachineVariables(const std::wstring& windowsFolder, const std::vector<Setting>& settings) {
    Variables variables{{L"SystemRoot", windowsFolder}, {L"SystemDrive", windowsFolder.substr(0, 2)}};
    for (const Setting& setting : settings)
        if (!setting.expandable) Set(variables, setting.name, setting.value);
    for (const Setting& setting : settings)
        if (setting.expandable) Set(variables, setting.name, Expand(setting.value, variables));
    return variables;
}

std::wstring BlockWithPath(const wchar_t* current, const std::optional<std::wstring>& path) {
    std::vector<std::wstring> entries;
    for (std::wstring& entry : Entries(current))
        if (entry[0] != L'=' && !SameName(EntryName(entry), L"PATH")) entries.push_back(std::move(entry));
    if (path) {
        const auto place = std::find_if(entries.begin(), entries.end(), [](const std::wstring& entry) {
            return NameBefore(L"PATH", EntryName(entry));
        });
        entries.insert(place, L"Path=" + *path);
    }
    std::wstring block;
    for (const std::wstring& entry : entries)
        block += entry + L'\0';
    // An empty block is two NULs too.
    return block.empty() ? std::wstring(2, L'\0') : block + L'\0';
}

std::optional<std::wstring> MachinePath() {
    return Find(MachineVariables(WindowsFolder(), MachineSettings()), L"Path");
}

std::wstring ProgramEnvironment() {
    const std::unique_ptr<wchar_t, EnvironmentStringsDeleter> current(GetEnvironmentStringsW());
    return BlockWithPath(current.get(), MachinePath());
}

} // namespace childenv
