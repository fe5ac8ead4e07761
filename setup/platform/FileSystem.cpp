#include "FileSystem.h"

#include "SetupError.h"
#include "Win32Handles.h"

namespace fso {

namespace {

DWORD Attributes(const std::string& path) {
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path.c_str());
}

void ClearReadOnly(const std::string& path, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_READONLY) &&
        !SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY))
        RaiseLastError();
}

void RemoveEmptyFolder(const std::string& path, DWORD attributes, bool force) {
    if (force) ClearReadOnly(path, attributes);
    if (!RemoveDirectoryA(path.c_str())) RaiseLastError();
}

void DeleteEntry(const std::string& path, const WIN32_FIND_DATAA& entry, bool force) {
    DWORD attributes = entry.dwFileAttributes;
    bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    bool link = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
    if (folder && !link)
        DeleteFolder(path, force);
    else if (folder)
        RemoveEmptyFolder(path, attributes, force);
    else
        DeleteFile(path, force);
}

bool IsDotEntry(const char* name) {
    return std::string_view(name) == "." || std::string_view(name) == "..";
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
    WIN32_FIND_DATAA entry;
    UniqueFindHandle find(FindFirstFileA((path + "\\*").c_str(), &entry));
    if (!find) RaiseLastError();
    do {
        if (!IsDotEntry(entry.cFileName)) DeleteEntry(path + "\\" + entry.cFileName, entry, force);
    } while (FindNextFileA(find.get(), &entry));
    find.reset();
    RemoveEmptyFolder(path, attributes, force);
}

void MoveFile(const std::string& source, const std::string& dest) {
    if (!MoveFileExA(source.c_str(), dest.c_str(), MOVEFILE_COPY_ALLOWED)) RaiseLastError();
}

void CopyFile(const std::string& source, const std::string& dest, bool overwrite) {
    // Windows refuses to copy over a read-only file; Wine replaces it.
    DWORD destAttributes = Attributes(dest);
    if (overwrite && destAttributes != INVALID_FILE_ATTRIBUTES && (destAttributes & FILE_ATTRIBUTE_READONLY))
        throw SetupError(ERROR_ACCESS_DENIED);
    if (!CopyFileA(source.c_str(), dest.c_str(), overwrite ? FALSE : TRUE)) RaiseLastError();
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
