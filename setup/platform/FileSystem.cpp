#include "FileSystem.h"

#include "Links.h"
#include "SetupError.h"
#include "Win32Handles.h"

#include <vector>

namespace fso {

namespace {

using links::ClearReadOnly;
using links::DeleteByHandle;
using links::HandleAttributes;
using links::IsLink;

DWORD Attributes(const std::string& path) {
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path.c_str());
}

void ClearReadOnly(const std::string& path, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_READONLY) &&
        !SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY))
        RaiseLastError();
}

// What a folder removal needs of each entry. No FILE_SHARE_DELETE: while the removal
// holds an entry, nobody can rename it, or a folder above it, and put a link in its
// place. Its content is listed through the same handle.
constexpr DWORD kRemovalAccess =
    DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;

// Opens a file or folder for its removal without following a link.
UniqueHandle OpenEntry(const std::wstring& path) {
    return links::OpenUnfollowed(path, kRemovalAccess);
}

// A link goes as a name, whatever it points to. Where the handle holds the link's
// target instead (Wine), deleting it would delete the target: refused.
void RemoveLink(HANDLE entry) {
    if (!(HandleAttributes(entry) & FILE_ATTRIBUTE_REPARSE_POINT)) throw SetupError(kErrorStoppedOnLink);
    DeleteByHandle(entry);
}

// The names in the held folder, "." and ".." left out.
std::vector<std::wstring> ListHeld(HANDLE folder) {
    std::vector<std::wstring> names;
    std::vector<BYTE> buffer(64 * 1024); // suitably aligned for the records
    while (GetFileInformationByHandleEx(folder, FileFullDirectoryInfo, buffer.data(),
                                        static_cast<DWORD>(buffer.size()))) {
        for (BYTE* at = buffer.data();;) {
            auto* info = reinterpret_cast<FILE_FULL_DIR_INFO*>(at);
            std::wstring name(info->FileName, info->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") names.push_back(std::move(name));
            if (info->NextEntryOffset == 0) break;
            at += info->NextEntryOffset;
        }
    }
    if (GetLastError() != ERROR_NO_MORE_FILES) RaiseLastError();
    return names;
}

// Removes the held entry, a folder with its content; the removal happens when the
// handle is closed.
void DeleteHeld(const std::wstring& path, HANDLE entry, HANDLE parent, bool force) {
    if (IsLink(path, entry, parent)) return RemoveLink(entry);
    DWORD attributes = HandleAttributes(entry);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        for (const std::wstring& name : ListHeld(entry)) {
            std::wstring inner = path + L'\\' + name;
            DeleteHeld(inner, OpenEntry(inner).get(), entry, force);
        }
    }
    if (force && (attributes & FILE_ATTRIBUTE_READONLY)) ClearReadOnly(entry, attributes);
    DeleteByHandle(entry);
}

// The attributes a copy takes over from its source.
constexpr DWORD kCopiedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr DWORD kCopyPiece = 64 * 1024;

// Windows refuses to copy over a read-only file; Wine replaces it.
void RefuseReadOnlyTarget(const std::string& dest, bool overwrite) {
    DWORD destAttributes = Attributes(dest);
    if (overwrite && destAttributes != INVALID_FILE_ATTRIBUTES && (destAttributes & FILE_ATTRIBUTE_READONLY))
        throw SetupError(ERROR_ACCESS_DENIED);
}

void CopyContent(HANDLE from, HANDLE to) {
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(from, start, nullptr, FILE_BEGIN)) RaiseLastError();
    std::vector<char> piece(kCopyPiece);
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(from, piece.data(), kCopyPiece, &read, nullptr)) RaiseLastError();
        if (read == 0) return;
        DWORD written = 0;
        if (!::WriteFile(to, piece.data(), read, &written, nullptr)) RaiseLastError();
        if (written != read) throw SetupError(ERROR_WRITE_FAULT);
    }
}

// The source's time of last write and its attributes, read-only among them.
void TakeOverTimeAndAttributes(HANDLE to, const BY_HANDLE_FILE_INFORMATION& source) {
    FILE_BASIC_INFO basic{}; // times of 0 stay as they are
    basic.LastWriteTime.LowPart = source.ftLastWriteTime.dwLowDateTime;
    basic.LastWriteTime.HighPart = static_cast<LONG>(source.ftLastWriteTime.dwHighDateTime);
    basic.FileAttributes = source.dwFileAttributes & kCopiedAttributes;
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(to, FileBasicInfo, &basic, sizeof basic)) RaiseLastError();
}

} // namespace

bool FileExists(const std::string& path) {
    DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
    DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDriveOrRoot(const std::string& path) {
    if (path.size() == 2 && path[1] == ':') return true;
    char full[MAX_PATH * 2];
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) return true;
    std::string resolved(full, n);
    while (!resolved.empty() && resolved.back() == '\\')
        resolved.pop_back();
    if (resolved.size() <= 2) return true; // "C:" from "C:\"
    bool unc = resolved.rfind("\\\\", 0) == 0;
    return unc && resolved.find('\\', 2) == resolved.rfind('\\'); // \\server\share
}

void DeleteFile(const std::string& path, bool force) {
    DWORD attributes = Attributes(path);
    if (force && attributes != INVALID_FILE_ATTRIBUTES) ClearReadOnly(path, attributes);
    if (!DeleteFileA(path.c_str())) RaiseLastError();
}

void DeleteFolder(const std::string& path, bool force) {
    DWORD attributes = Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw SetupError(ERROR_PATH_NOT_FOUND);
    if (IsDriveOrRoot(path)) throw SetupError(ERROR_ACCESS_DENIED);
    std::wstring wide = links::Wide(path);
    DeleteHeld(wide, OpenEntry(wide).get(), nullptr, force);
}

void MoveFile(const std::string& source, const std::string& dest) {
    if (!MoveFileExA(source.c_str(), dest.c_str(), MOVEFILE_COPY_ALLOWED)) RaiseLastError();
}

void CopyFile(HANDLE source, const std::string& dest, bool overwrite) {
    RefuseReadOnlyTarget(dest, overwrite);
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(source, &info)) RaiseLastError();
    // Created writable, with the source's other attributes; read-only comes with the time of
    // last write once the content is in place, so that a failed copy can still be removed.
    DWORD created = info.dwFileAttributes & kCopiedAttributes & ~FILE_ATTRIBUTE_READONLY;
    if (created == 0) created = FILE_ATTRIBUTE_NORMAL;
    UniqueHandle target(CreateFileA(dest.c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                    overwrite ? CREATE_ALWAYS : CREATE_NEW, created, nullptr));
    if (!target) RaiseLastError();
    try {
        CopyContent(source, target.get());
        TakeOverTimeAndAttributes(target.get(), info);
    } catch (const SetupError&) {
        try {
            DeleteByHandle(target.get()); // no part of a copy is left behind
        } catch (const SetupError&) {
        }
        throw;
    }
}

void CreateFolder(const std::string& path) {
    if (!CreateDirectoryA(path.c_str(), nullptr)) RaiseLastError();
}

void WriteFile(const std::string& path, std::string_view bytes) {
    // Opened and cut to length rather than created anew: CREATE_ALWAYS refuses an
    // existing hidden or system file, which must be replaced all the same.
    UniqueHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) RaiseLastError();
    DWORD written = 0;
    if (!::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        RaiseLastError();
    if (written != bytes.size()) throw SetupError(ERROR_WRITE_FAULT);
    if (!SetEndOfFile(file.get())) RaiseLastError();
}

void AppendFile(const std::string& path, std::string_view bytes) {
    UniqueHandle file(CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) RaiseLastError();
    DWORD written = 0;
    if (!::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        RaiseLastError();
    if (written != bytes.size()) throw SetupError(ERROR_WRITE_FAULT);
}

std::string ReadFile(const std::string& path) {
    UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) RaiseLastError();
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size)) RaiseLastError();
    if (size.QuadPart > 0x7FFFFFFF) throw SetupError(ERROR_FILE_TOO_LARGE);
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
        RaiseLastError();
    bytes.resize(read);
    return bytes;
}

} // namespace fso
