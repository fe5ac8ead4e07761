// File and folder routines of modSystem.
#include "modSystem.h"

#include "platform/AnsiText.h"
#include "platform/FileSystem.h"
#include "platform/SetupError.h"
#include "modDeclarate.h"

#include <vector>

namespace modSystem {

using modDeclarate::ShowError;

bool DeleteFile(const std::string& FilePath, bool ShowErrors) {
    try {
        if (fso::FileExists(FilePath)) fso::DeleteFile(FilePath, true);
        return true;
    } catch (const SetupError& e) {
        if (ShowErrors) ShowError("Could not remove file: " + FilePath, e.Number(), e.Description());
        return false;
    }
}

void MoveFile(const std::string& Source, const std::string& Dest) {
    try {
        if (fso::FileExists(Dest)) fso::DeleteFile(Dest, false);
        fso::MoveFile(Source, Dest);
    } catch (const SetupError& e) {
        ShowError("Could not move file: " + Dest, e.Number(), e.Description());
    }
}

// Major versions compare as numbers, so that a library of version 9 never replaces
// one of version 10; a file without version information ranks lowest.
bool MajorVersionRanksBelow(const std::string& version, const std::string& other) {
    if (other.empty()) return false;
    if (version.empty()) return true;
    return std::stoi(version) < std::stoi(other);
}

void MoveDll(const std::string& Source, const std::string& Dest) {
    try {
        if (!fso::FileExists(Dest)) {
            fso::MoveFile(Source, Dest);
            return;
        }
        std::string sourceVersion = GetDllVersion(Source);
        std::string destVersion = GetDllVersion(Dest);
        if (!MajorVersionRanksBelow(sourceVersion, destVersion)) {
            fso::DeleteFile(Dest, true);
            fso::MoveFile(Source, Dest);
        } else {
            fso::DeleteFile(Source, false);
        }
    } catch (const SetupError& e) {
        ShowError("Could not move dll: " + Dest, e.Number(), e.Description());
    }
}

std::vector<char> ReadVersionInfo(const std::string& FileName) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(FileName.c_str(), &ignored);
    if (size == 0) return {};
    std::vector<char> info(size);
    // The file may have changed since its size was read: a failed read is no version.
    if (!GetFileVersionInfoA(FileName.c_str(), 0, size, info.data())) return {};
    return info;
}

std::string MajorVersion(const std::vector<char>& info) {
    if (info.empty()) return "";
    void* block = nullptr;
    UINT length = 0;
    if (VerQueryValueA(info.data(), "\\", &block, &length) != 1 || length < sizeof(VS_FIXEDFILEINFO))
        return "";
    auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(block);
    return std::to_string(static_cast<int16_t>(HIWORD(fixed->dwFileVersionMS)));
}

std::string GetDllVersion(const std::string& FileName) {
    return MajorVersion(ReadVersionInfo(FileName));
}

std::string GetExtension(const std::string& FileName) {
    size_t dot = FileName.rfind('.');
    return ansi::LCase(dot == std::string::npos ? FileName : FileName.substr(dot + 1));
}

bool CreateDirectory(const std::string& FolderPath) {
    try {
        if (!fso::FolderExists(FolderPath)) CreateDirectoryTree(FolderPath);
        return true;
    } catch (const SetupError& e) {
        ShowError("Error in CreateDirectory():" + FolderPath, e.Number(), e.Description());
        return false;
    }
}

void CreateDirectoryTree(const std::string& FolderPath) {
    const std::string path = FolderPath + "\\";
    size_t from = 0;
    size_t at = 0;
    do {
        at = path.find('\\', from);
        from = at + 1;
        // A drive such as C: is never created; a path from a root without drive
        // letter starts with an empty level, which cannot be created.
        std::string level = FolderPath.substr(0, at);
        if (!ansi::EndsWith(level, ":") && !fso::FolderExists(level)) fso::CreateFolder(level);
    } while (at + 1 < FolderPath.size());
}

bool RemoveDirectory(const std::string& FolderPath, bool ShowErrors) {
    std::string path =
        ansi::EndsWith(FolderPath, "\\") ? FolderPath.substr(0, FolderPath.size() - 1) : FolderPath;
    try {
        if (fso::FolderExists(path)) fso::DeleteFolder(path, true);
        return true;
    } catch (const SetupError& e) {
        if (ShowErrors) ShowError("Could not remove directory: " + path, e.Number(), e.Description());
        return false;
    }
}

} // namespace modSystem
