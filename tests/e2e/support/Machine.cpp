#include "Machine.h"

#include <shlobj.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace e2e {

namespace {

REGSAM View(HKEY root) {
    return root == HKEY_LOCAL_MACHINE ? KEY_WOW64_32KEY : 0;
}

// The languages under which `exe` holds resource type/name.
std::vector<WORD> LanguagesOf(const std::string& exe, const char* type, const char* name) {
    std::vector<WORD> languages;
    HMODULE image = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EnumResourceLanguagesA(
        image, type, name,
        [](HMODULE, LPCSTR, LPCSTR, WORD lang, LONG_PTR found) {
            reinterpret_cast<std::vector<WORD>*>(found)->push_back(lang);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&languages));
    FreeLibrary(image);
    return languages;
}

} // namespace

std::optional<std::string> RegText(HKEY root, const std::string& subKey, const std::string& name) {
    HKEY key;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ | View(root), &key) != ERROR_SUCCESS) return std::nullopt;
    char data[4096];
    DWORD size = sizeof data, type = 0;
    const LONG got = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (got != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    return std::string(data, size && data[size - 1] == '\0' ? size - 1 : size);
}

bool RegKeyPresent(HKEY root, const std::string& subKey) {
    HKEY key;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ | View(root), &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

void RegSetText(HKEY root, const std::string& subKey, const std::string& name, const std::string& value) {
    HKEY key;
    if (RegCreateKeyExA(root, subKey.c_str(), 0, nullptr, 0, KEY_WRITE | View(root), nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
    RegCloseKey(key);
}

void CreateFrameworkKey() {
    RegSetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\.NETFramework\\policy\\v2.0", "50727", "50727-50727");
}

std::string ControlMarks(const std::string& file) {
    return RegText(HKEY_CURRENT_USER, "Software\\Quantavel\\ControlMarks", file).value_or("");
}

bool FileExists(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string SystemFolder() {
    char path[MAX_PATH];
    GetSystemDirectoryA(path, MAX_PATH);
    return std::string(path) + "\\";
}

std::string SpecialFolder(int csidl) {
    char path[MAX_PATH] = "";
    SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE);
    return std::string(path) + "\\";
}

std::string TempFolder() {
    char path[MAX_PATH];
    GetTempPathA(MAX_PATH, path);
    return path;
}

std::string ExeWithResource(const std::string& exe, const char* type, const char* name,
                            const std::string& bytes) {
    static int copies = 0;
    const std::string folder = TempFolder() + "installer-copy-" + std::to_string(++copies) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string copy = folder + exe.substr(exe.find_last_of('\\') + 1);
    CopyFileA(exe.c_str(), copy.c_str(), FALSE);
    const std::vector<WORD> languages = LanguagesOf(copy, type, name);
    HANDLE update = BeginUpdateResourceA(copy.c_str(), FALSE);
    for (WORD language : languages)
        UpdateResourceA(update, type, name, language, const_cast<char*>(bytes.data()), DWORD(bytes.size()));
    EndUpdateResourceA(update, FALSE);
    return copy;
}

} // namespace e2e
