// Which old folder the migration may remove: the rule on plain data, and the facts
// and protected folders it is applied to, taken from the machine.
#include "modMigracion.h"

#include "platform/AnsiText.h"
#include "modSystem.h"

#include <shlobj.h>

namespace modMigracion {

namespace {

// The special folders never removed nor emptied from above, by CSIDL number.
constexpr int kProtectedCsidls[] = {
    CSIDL_PROGRAMS,
    CSIDL_PERSONAL,
    CSIDL_STARTMENU,
    CSIDL_DESKTOPDIRECTORY,
    CSIDL_COMMON_STARTMENU,
    CSIDL_COMMON_PROGRAMS,
    CSIDL_COMMON_DESKTOPDIRECTORY,
    CSIDL_APPDATA,
    CSIDL_LOCAL_APPDATA,
    CSIDL_COMMON_APPDATA,
    CSIDL_SYSTEM,
    CSIDL_PROGRAM_FILES,
    CSIDL_PROFILE,
    CSIDL_SYSTEMX86,
    CSIDL_PROGRAM_FILESX86,
    CSIDL_PROGRAM_FILES_COMMON,
    CSIDL_PROGRAM_FILES_COMMONX86,
    CSIDL_COMMON_DOCUMENTS,
};

// A 32-bit program sees the 64-bit Program Files folders only here.
constexpr const char* kProtectedVariables[] = {"ProgramW6432", "CommonProgramW6432"};

bool IsFullPath(const std::string& path) {
    bool drive = path.size() >= 3 && path[1] == ':' && path[2] == '\\';
    return drive || path.starts_with("\\\\");
}

// "C:", "\\server\share", and anything in the device namespace (\\.\, \\?\).
bool IsRootOrDevice(const std::string& fullPath) {
    if (fullPath.size() <= 2) return true;
    if (fullPath.starts_with("\\\\.\\") || fullPath.starts_with("\\\\?\\")) return true;
    if (!fullPath.starts_with("\\\\")) return false;
    size_t share = fullPath.find('\\', 2);
    return share == std::string::npos || fullPath.find('\\', share + 1) == std::string::npos;
}

bool Same(const std::string& a, const std::string& b) {
    return ansi::UCase(a) == ansi::UCase(b);
}

bool IsInside(const std::string& inner, const std::string& outer) {
    return ansi::UCase(inner).starts_with(ansi::UCase(outer) + "\\");
}

bool SameOrAbove(const std::string& folder, const std::string& protectedFolder) {
    return Same(folder, protectedFolder) || IsInside(protectedFolder, folder);
}

// Full, with long names where the path exists, without a final "\".
std::string Normalised(const std::string& path) {
    char full[MAX_PATH * 2];
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    std::string result = n == 0 || n >= sizeof full ? path : std::string(full, n);
    char longer[MAX_PATH * 2];
    n = GetLongPathNameA(result.c_str(), longer, sizeof longer);
    if (n != 0 && n < sizeof longer) result.assign(longer, n);
    while (!result.empty() && result.back() == '\\')
        result.pop_back();
    return result;
}

void AddFolder(std::vector<std::string>& folders, const std::string& path) {
    // A query the platform cannot answer gives "\" alone: it protects nothing.
    if (path.empty() || path == "\\") return;
    folders.push_back(Normalised(path));
}

std::string Variable(const char* name) {
    char value[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n == 0 || n >= sizeof value ? "" : std::string(value, n);
}

} // namespace

OldFolderVerdict JudgeOldFolder(const OldFolderFacts& facts, const ProtectedFolders& protectedFolders) {
    if (!facts.exists) return OldFolderVerdict::Missing;
    if (!facts.isFolder || facts.isLink || !IsFullPath(facts.path) || IsRootOrDevice(facts.fullPath))
        return OldFolderVerdict::Refuse;
    for (const std::string& folder : protectedFolders.withParents)
        if (SameOrAbove(facts.fullPath, folder)) return OldFolderVerdict::Refuse;
    for (const std::string& tree : protectedFolders.wholeTree)
        if (SameOrAbove(facts.fullPath, tree) || IsInside(facts.fullPath, tree))
            return OldFolderVerdict::Refuse;
    return OldFolderVerdict::Remove;
}

OldFolderFacts InspectOldFolder(const std::string& path) {
    OldFolderFacts facts;
    facts.path = path;
    facts.fullPath = Normalised(path);
    // Asked without the final "", which would hide a file of that name; a drive
    // keeps it ("C:" alone names the drive's current folder).
    std::string asked = facts.fullPath.size() <= 2 ? facts.fullPath + "\\" : facts.fullPath;
    DWORD attributes = GetFileAttributesA(asked.c_str());
    facts.exists = attributes != INVALID_FILE_ATTRIBUTES;
    facts.isFolder = facts.exists && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    facts.isLink = facts.exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    return facts;
}

ProtectedFolders ProtectedFoldersFor(const std::string& installFolder) {
    ProtectedFolders folders;
    for (int csidl : kProtectedCsidls)
        AddFolder(folders.withParents, modSystem::SpecialFolder(csidl));
    for (const char* name : kProtectedVariables)
        AddFolder(folders.withParents, Variable(name));
    AddFolder(folders.withParents, modSystem::SystemDirectory());
    AddFolder(folders.withParents, modSystem::TempDirectory());
    AddFolder(folders.withParents, installFolder);
    AddFolder(folders.wholeTree, modSystem::SpecialFolder(CSIDL_WINDOWS));
    return folders;
}

} // namespace modMigracion
