#include "TargetFiles.h"

namespace {

// The part of a full path that is never created: "C:\" or "\\server\share\".
size_t RootLength(const std::wstring& path) {
    if (path.size() >= 2 && path[1] == L':') return 3;
    size_t at = 1;
    for (int separators = 0; separators < 2 && at != std::wstring::npos; ++separators)
        at = path.find(L'\\', at + 1);
    return at == std::wstring::npos ? path.size() : at + 1;
}

bool IsFolder(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateLevel(const std::wstring& level) {
    if (IsFolder(level) || CreateDirectoryW(level.c_str(), nullptr)) return true;
    if (GetLastError() == ERROR_ALREADY_EXISTS) SetLastError(ERROR_DIRECTORY); // a file holds the name
    return false;
}

constexpr DWORD kStoredAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

} // namespace

bool CreateFolderTree(const std::wstring& path) {
    for (size_t at = path.find(L'\\', RootLength(path)); at != std::wstring::npos;
         at = path.find(L'\\', at + 1))
        if (!CreateLevel(path.substr(0, at))) return false;
    return path.size() <= RootLength(path) || path.back() == L'\\' || CreateLevel(path);
}

HANDLE CreateTarget(const std::wstring& path, bool overwrite) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    bool exists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    // CREATE_ALWAYS refuses a read-only file and one whose hidden or system
    // attribute the new file would not carry: such a file loses them first.
    if (exists && overwrite && (attributes & (kStoredAttributes & ~FILE_ATTRIBUTE_ARCHIVE)))
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, overwrite ? CREATE_ALWAYS : CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

bool FinishTarget(HANDLE file, const std::wstring& path, USHORT dosDate, USHORT dosTime, USHORT attributes) {
    // The cabinet stores local time, as the platform's DOS dates are.
    FILETIME local;
    FILETIME utc;
    if (DosDateTimeToFileTime(dosDate, dosTime, &local) && LocalFileTimeToFileTime(&local, &utc))
        SetFileTime(file, nullptr, nullptr, &utc);
    if (!CloseHandle(file)) return false;
    DWORD stored = attributes & kStoredAttributes;
    SetFileAttributesW(path.c_str(), stored ? stored : FILE_ATTRIBUTE_NORMAL);
    return true;
}
