#include "Links.h"

#include "SetupError.h"

namespace links {

namespace {

std::wstring FinalPath(HANDLE entry) {
    wchar_t path[MAX_PATH * 4];
    DWORD n = GetFinalPathNameByHandleW(entry, path, MAX_PATH * 4, FILE_NAME_NORMALIZED);
    if (n == 0 || n >= MAX_PATH * 4) RaiseLastError();
    return std::wstring(path, n);
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

// The folder that a final path names its entry in.
std::wstring FolderOf(const std::wstring& finalPath) {
    return finalPath.substr(0, finalPath.rfind(L'\\'));
}

std::wstring WithoutFinalBackslash(std::wstring path) {
    if (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

FILE_ATTRIBUTE_TAG_INFO AttributesAndTag(HANDLE entry) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(entry, FileAttributeTagInfo, &info, sizeof info)) RaiseLastError();
    return info;
}

// Whether the name `path` is a link by its attributes and tag, the tag read from the name's
// folder entry, where the attribute is seen.
bool NameIsLink(const std::wstring& path) {
    const DWORD named = GetFileAttributesW(path.c_str());
    if (named == INVALID_FILE_ATTRIBUTES || !(named & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    WIN32_FIND_DATAW entry;
    const UniqueFindHandle found(FindFirstFileW(path.c_str(), &entry));
    // The entry's tag field holds a tag only when the entry shows the attribute.
    const bool tagged = found && (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    return IsLinkByTag(named, tagged ? entry.dwReserved0 : 0);
}

bool HandleIsLink(HANDLE entry) {
    const FILE_ATTRIBUTE_TAG_INFO info = AttributesAndTag(entry);
    return IsLinkByTag(info.FileAttributes, info.ReparseTag);
}

} // namespace

UniqueHandle TryOpenUnfollowed(const std::wstring& path, DWORD access, DWORD share) {
    return UniqueHandle(CreateFileW(path.c_str(), access, share & ~FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

UniqueHandle OpenUnfollowed(const std::wstring& path, DWORD access, DWORD share) {
    UniqueHandle entry = TryOpenUnfollowed(path, access, share);
    if (!entry) RaiseLastError();
    return entry;
}

DWORD HandleAttributes(HANDLE entry) {
    return AttributesAndTag(entry).FileAttributes;
}

bool IsLinkByTag(DWORD attributes, DWORD tag) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && (tag == 0 || IsReparseTagNameSurrogate(tag));
}

bool IsLink(const std::wstring& path, HANDLE entry, HANDLE parent) {
    if (NameIsLink(path) || HandleIsLink(entry)) return true;
    if (!parent) return false;
    // Reached through a redirection of any tag, an entry lies elsewhere. A root's final path
    // ends in "\"; any other folder's does not.
    return !SamePath(FolderOf(FinalPath(entry)), WithoutFinalBackslash(FinalPath(parent)));
}

void DeleteByHandle(HANDLE entry) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof disposition))
        RaiseLastError();
}

void ClearReadOnly(HANDLE entry, DWORD attributes) {
    FILE_BASIC_INFO basic{}; // times of 0 stay as they are
    basic.FileAttributes = attributes & ~FILE_ATTRIBUTE_READONLY;
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof basic)) RaiseLastError();
}

std::wstring Wide(const std::string& text) {
    int size = static_cast<int>(text.size());
    std::wstring wide(MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

} // namespace links
