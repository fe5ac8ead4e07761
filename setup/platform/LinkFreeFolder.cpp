#include "LinkFreeFolder.h"

#include "Links.h"
#include "SetupError.h"

namespace {

// What holding a level needs: reading its place, never its content or its deletion.
constexpr DWORD kLevelAccess = FILE_READ_ATTRIBUTES | SYNCHRONIZE;
// What removing a file through its own handle needs.
constexpr DWORD kRemovalAccess = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;

std::string WithFinalBackslash(const std::string& folder) {
    return !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
}

// The length of the root that `path` (ending in "\") starts with: "C:\" or
// "\\server\share\". Anything else (a relative path, a device path) has none: refused.
size_t RootLength(const std::string& path) {
    if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') return 3;
    if (!path.starts_with("\\\\") || path.starts_with("\\\\?\\") || path.starts_with("\\\\.\\"))
        throw SetupError(ERROR_BAD_PATHNAME);
    const size_t share = path.find('\\', 2);
    const size_t end = share == std::string::npos ? share : path.find('\\', share + 1);
    if (share == 2 || end == std::string::npos || end == share + 1) throw SetupError(ERROR_BAD_PATHNAME);
    return end + 1;
}

// One name inside a folder: no separator, no step up or aside.
void CheckName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find_first_of("\\/") != std::string::npos)
        throw SetupError(ERROR_INVALID_NAME);
}

// Whether the file behind `file` has a name besides the one it was opened by (a hard link):
// that name may lie in any folder of the volume, one the user cannot read included.
bool HasOtherNames(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) RaiseLastError();
    return info.nNumberOfLinks > 1;
}

void CreateLevel(const std::wstring& level) {
    if (!CreateDirectoryW(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) RaiseLastError();
}

} // namespace

LinkFreeFolder::LinkFreeFolder(const std::string& folder, bool create) : path_(WithFinalBackslash(folder)) {
    const size_t root = RootLength(path_);
    std::vector<size_t> ends; // of each level's name, all checked before anything is made
    for (size_t from = root; from < path_.size(); from = ends.back() + 1) {
        ends.push_back(path_.find('\\', from));
        CheckName(path_.substr(from, ends.back() - from));
    }
    levels_.push_back(links::OpenUnfollowed(links::Wide(path_.substr(0, root)), kLevelAccess));
    for (size_t end : ends) {
        const std::wstring level = links::Wide(path_.substr(0, end));
        if (create) CreateLevel(level);
        UniqueHandle held = links::OpenUnfollowed(level, kLevelAccess);
        if (links::IsLink(level, held.get(), levels_.back().get()))
            throw SetupError(links::kErrorStoppedOnLink);
        if (!(links::HandleAttributes(held.get()) & FILE_ATTRIBUTE_DIRECTORY))
            throw SetupError(ERROR_DIRECTORY);
        levels_.push_back(std::move(held));
    }
}

void LinkFreeFolder::RemoveFile(const std::string& name, bool force) {
    CheckName(name);
    const std::wstring path = links::Wide(path_ + name);
    UniqueHandle file = links::TryOpenUnfollowed(path, kRemovalAccess);
    if (!file) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return;
        throw SetupError(error);
    }
    if (links::IsLink(path, file.get(), levels_.back().get())) throw SetupError(links::kErrorStoppedOnLink);
    const DWORD attributes = links::HandleAttributes(file.get());
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw SetupError(ERROR_ACCESS_DENIED);
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        if (!force) throw SetupError(ERROR_ACCESS_DENIED);
        links::ClearReadOnly(file.get(), attributes);
    }
    links::DeleteByHandle(file.get());
}

UniqueHandle LinkFreeFolder::OpenFileToRead(const std::string& name) const {
    CheckName(name);
    const std::wstring path = links::Wide(path_ + name);
    UniqueHandle file = links::OpenUnfollowed(path, GENERIC_READ, FILE_SHARE_READ);
    if (links::IsLink(path, file.get(), levels_.back().get())) throw SetupError(links::kErrorStoppedOnLink);
    if (links::HandleAttributes(file.get()) & FILE_ATTRIBUTE_DIRECTORY) throw SetupError(ERROR_ACCESS_DENIED);
    if (HasOtherNames(file.get())) throw SetupError(links::kErrorStoppedOnLink);
    return file;
}

void LinkFreeFolder::WriteNewFile(const std::string& name, std::string_view bytes, bool force) {
    RemoveFile(name, force);
    UniqueHandle file(CreateFileW(links::Wide(path_ + name).c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) RaiseLastError();
    DWORD written = 0;
    const bool wrote =
        ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    if (wrote && written == bytes.size()) return;
    const SetupError failure(wrote ? ERROR_WRITE_FAULT : static_cast<int32_t>(GetLastError()));
    try {
        links::DeleteByHandle(file.get()); // no part of a file is left behind
    } catch (const SetupError&) {
    }
    throw failure;
}
