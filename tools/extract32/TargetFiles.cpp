#include "TargetFiles.h"

#include <memory>
#include <utility>
#include <vector>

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

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Held = std::unique_ptr<void, HandleCloser>;

// Opens a level or an existing target without following a link. No FILE_SHARE_DELETE:
// while it is held, nobody can rename it, or a folder above it.
Held OpenHeld(const std::wstring& path, DWORD access, DWORD flags) {
    HANDLE handle = CreateFileW(path.c_str(), access | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    return Held(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

DWORD HandleAttributes(HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    return GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)
               ? info.FileAttributes
               : INVALID_FILE_ATTRIBUTES;
}

std::wstring FinalPath(HANDLE handle) {
    wchar_t path[MAX_PATH * 4];
    DWORD n = GetFinalPathNameByHandleW(handle, path, MAX_PATH * 4, FILE_NAME_NORMALIZED);
    return n == 0 || n >= MAX_PATH * 4 ? std::wstring() : std::wstring(path, n);
}

// Whether `entry`, opened from `path` in the held folder `parent`, is a link. Windows
// marks a link in the attributes of its handle; Wine marks a Unix link to a folder in
// the attributes of its name only, and one to a file nowhere: its handle holds a file
// outside `parent`.
bool IsLink(const std::wstring& path, HANDLE entry, HANDLE parent) {
    DWORD named = GetFileAttributesW(path.c_str());
    DWORD held = HandleAttributes(entry);
    if (named == INVALID_FILE_ATTRIBUTES || held == INVALID_FILE_ATTRIBUTES) return true; // unknown: refused
    if ((named | held) & FILE_ATTRIBUTE_REPARSE_POINT) return true;
    std::wstring final = FinalPath(entry);
    std::wstring folder = FinalPath(parent);
    std::wstring finalFolder = final.substr(0, final.rfind(L'\\'));
    return final.empty() || folder.empty() ||
           CompareStringOrdinal(finalFolder.data(), static_cast<int>(finalFolder.size()), folder.data(),
                                static_cast<int>(folder.size()), TRUE) != CSTR_EQUAL;
}

HANDLE Fail(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

bool Refuse(DWORD error) {
    SetLastError(error);
    return false;
}

// Write access, and DELETE so that a damaged file can be removed through its handle.
constexpr DWORD kWriteAccess = GENERIC_WRITE | DELETE;

// Creates and opens each level of the folders of `relative` below the held
// destination; the last held level is the target's folder.
bool OpenLevels(const std::wstring& destination, const std::wstring& relative, std::vector<Held>& levels) {
    std::wstring path = destination;
    for (size_t start = 0, end; (end = relative.find(L'\\', start)) != std::wstring::npos; start = end + 1) {
        path += L'\\' + relative.substr(start, end - start);
        if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
        Held level = OpenHeld(path, FILE_LIST_DIRECTORY, FILE_FLAG_OPEN_REPARSE_POINT);
        if (!level) return false;
        if (IsLink(path, level.get(), levels.back().get())) return Refuse(kErrorLinkRefused);
        if (!(HandleAttributes(level.get()) & FILE_ATTRIBUTE_DIRECTORY)) return Refuse(ERROR_DIRECTORY);
        levels.push_back(std::move(level));
    }
    return true;
}

// A new file at `path`. CREATE_NEW fails on whatever appears there meanwhile, a link
// included.
HANDLE CreateNewTarget(const std::wstring& path) {
    return CreateFileW(path.c_str(), kWriteAccess, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN,
                       nullptr);
}

bool SetAttributes(HANDLE file, DWORD attributes) {
    FILE_BASIC_INFO basic{}; // times of 0 stay as they are
    basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
}

// Marks the name that `file` was opened by for deletion, when the handle is closed. A
// read-only file cannot be deleted, so it loses that attribute for the moment; the
// file's other names, if it has any, keep the file, and it gets its attributes back.
bool RemoveName(HANDLE file, DWORD attributes) {
    constexpr DWORD kSettable = kStoredAttributes | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    bool readOnly = attributes & FILE_ATTRIBUTE_READONLY;
    if (readOnly) SetAttributes(file, attributes & kSettable & ~FILE_ATTRIBUTE_READONLY);
    FILE_DISPOSITION_INFO disposition{TRUE};
    bool marked = SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    DWORD error = GetLastError();
    if (readOnly) SetAttributes(file, attributes & kSettable);
    SetLastError(error);
    return marked;
}

// An existing target, checked, then replaced by a new file: its name is removed
// through the handle that was checked, never written through, so that a file with
// another name (a hard link) outside the destination keeps its content.
HANDLE ReplaceTarget(const std::wstring& path, Held existing, HANDLE folder, bool overwrite) {
    if (IsLink(path, existing.get(), folder)) return Fail(kErrorLinkRefused);
    DWORD attributes = HandleAttributes(existing.get());
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Fail(ERROR_ACCESS_DENIED);
    if (!overwrite) return Fail(ERROR_FILE_EXISTS);
    if (!RemoveName(existing.get(), attributes)) return INVALID_HANDLE_VALUE;
    existing.reset();
    return CreateNewTarget(path);
}

} // namespace

bool CreateFolderTree(const std::wstring& path) {
    for (size_t at = path.find(L'\\', RootLength(path)); at != std::wstring::npos;
         at = path.find(L'\\', at + 1))
        if (!CreateLevel(path.substr(0, at))) return false;
    return path.size() <= RootLength(path) || path.back() == L'\\' || CreateLevel(path);
}

HANDLE CreateTarget(const std::wstring& destination, const std::wstring& relative, bool overwrite) {
    std::wstring folder = destination;
    while (folder.size() > RootLength(folder) && folder.back() == L'\\')
        folder.pop_back();
    std::vector<Held> levels;
    levels.push_back(OpenHeld(folder, FILE_LIST_DIRECTORY, 0));
    if (!levels.back() || !OpenLevels(folder, relative, levels)) return INVALID_HANDLE_VALUE;
    std::wstring path = (folder.back() == L'\\' ? folder : folder + L'\\') + relative;
    // DELETE only with /Y: without it, an existing file is reported as existing even
    // where it could not be deleted.
    Held existing =
        OpenHeld(path, FILE_WRITE_ATTRIBUTES | (overwrite ? DELETE : 0), FILE_FLAG_OPEN_REPARSE_POINT);
    if (existing) return ReplaceTarget(path, std::move(existing), levels.back().get(), overwrite);
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return INVALID_HANDLE_VALUE; // there, but not to be opened
    return CreateNewTarget(path);
}

bool FinishTarget(HANDLE file, USHORT dosDate, USHORT dosTime, USHORT attributes) {
    // The cabinet stores local time, as the platform's DOS dates are.
    FILETIME local;
    FILETIME utc;
    if (DosDateTimeToFileTime(dosDate, dosTime, &local) && LocalFileTimeToFileTime(&local, &utc))
        SetFileTime(file, nullptr, nullptr, &utc);
    SetAttributes(file, attributes & kStoredAttributes);
    return CloseHandle(file);
}

void DiscardTarget(HANDLE file) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    CloseHandle(file);
}
