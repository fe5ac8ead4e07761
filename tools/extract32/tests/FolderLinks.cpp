#include "FolderLinks.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <vector>

namespace {

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring Wide(const std::string& text) {
    std::wstring wide(MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    wide.pop_back(); // the terminating NUL
    return wide;
}

// A mount-point reparse buffer: tag, data length, reserved, then the substitute name
// ("\??\C:\target") and the print name, each NUL-terminated.
std::vector<BYTE> MountPointBuffer(const std::wstring& target) {
    std::wstring substitute = L"\\??\\" + target;
    USHORT substituteBytes = static_cast<USHORT>(substitute.size() * sizeof(wchar_t));
    USHORT printBytes = static_cast<USHORT>(target.size() * sizeof(wchar_t));
    USHORT pathBytes = substituteBytes + printBytes + 2 * sizeof(wchar_t);
    std::vector<BYTE> buffer(16 + pathBytes);
    DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    USHORT header[6] = {static_cast<USHORT>(8 + pathBytes),
                        0,
                        0,
                        substituteBytes,
                        static_cast<USHORT>(substituteBytes + sizeof(wchar_t)),
                        printBytes};
    std::memcpy(buffer.data(), &tag, 4);
    std::memcpy(buffer.data() + 4, header, sizeof header);
    std::memcpy(buffer.data() + 16, substitute.c_str(), substituteBytes + sizeof(wchar_t));
    std::memcpy(buffer.data() + 16 + substituteBytes + sizeof(wchar_t), target.c_str(),
                printBytes + sizeof(wchar_t));
    return buffer;
}

bool MakeJunction(const std::string& link, const std::string& target) {
    if (!IsFolder(target) || !CreateDirectoryA(link.c_str(), nullptr)) return false;
    HANDLE folder = CreateFileA(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    std::vector<BYTE> buffer = MountPointBuffer(Wide(target));
    DWORD returned = 0;
    bool made = folder != INVALID_HANDLE_VALUE &&
                DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, buffer.data(),
                                static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
    if (folder != INVALID_HANDLE_VALUE) CloseHandle(folder);
    if (!made) RemoveDirectoryA(link.c_str());
    return made;
}

bool MakeSymbolicLink(const std::string& link, const std::string& target) {
    DWORD flags = IsFolder(target) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    return CreateSymbolicLinkA(link.c_str(), target.c_str(), flags) && Exists(link);
}

// Runs a Unix program under Wine, which starts one that CreateProcess names; its
// handle does not tell when the program ends, so the caller awaits its effect.
bool StartUnixProgram(std::string command) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool AwaitExists(const std::string& path, bool exists) {
    for (int waited = 0; waited < 60000 && Exists(path) != exists;
         waited += 10) // generous for a slow machine
        Sleep(10);
    return Exists(path) == exists;
}

bool MakeUnixLink(const std::string& link, const std::string& target) {
    std::string unixLink = UnixPath(link);
    std::string unixTarget = UnixPath(target);
    if (unixLink.empty() || unixTarget.empty()) return false;
    return StartUnixProgram("/bin/ln -s \"" + unixTarget + "\" \"" + unixLink + "\"") &&
           AwaitExists(link, true);
}

} // namespace

// Wine's own export that gives a path's Unix name; absent on Windows.
using UnixName = char*(__cdecl*)(const wchar_t*);

std::string UnixPath(const std::string& path) {
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    char* name = unixName ? unixName(Wide(path).c_str()) : nullptr;
    std::string unixPath = name ? name : "";
    if (name) HeapFree(GetProcessHeap(), 0, name);
    return unixPath;
}

bool MakeHardLink(const std::string& link, const std::string& target) {
    if (!GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"))
        return CreateHardLinkA(link.c_str(), target.c_str(), nullptr);
    std::string unixLink = UnixPath(link);
    std::string unixTarget = UnixPath(target);
    return !unixLink.empty() && !unixTarget.empty() &&
           StartUnixProgram("/bin/ln \"" + unixTarget + "\" \"" + unixLink + "\"") && AwaitExists(link, true);
}

const char* Describe(LinkKind kind) {
    switch (kind) {
    case LinkKind::Junction:
        return "junction";
    case LinkKind::Symbolic:
        return "symbolic link";
    case LinkKind::Unix:
        return "Unix symbolic link";
    }
    return "link";
}

bool MakeLink(LinkKind kind, const std::string& link, const std::string& target) {
    switch (kind) {
    case LinkKind::Junction:
        return MakeJunction(link, target);
    case LinkKind::Symbolic:
        return MakeSymbolicLink(link, target);
    case LinkKind::Unix:
        return MakeUnixLink(link, target);
    }
    return false;
}

bool RemoveMadeLink(LinkKind kind, const std::string& link) {
    if (kind != LinkKind::Unix) return RemoveDirectoryA(link.c_str()) || DeleteFileA(link.c_str());
    std::string unixLink = UnixPath(link);
    return !unixLink.empty() && StartUnixProgram("/bin/rm -f \"" + unixLink + "\"") &&
           AwaitExists(link, false);
}

const std::vector<LinkKind>& LinkKindsMadeHere() {
    static const std::vector<LinkKind> kinds = [] {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        std::string probe = std::string(temp) + "qv-link-probe-" + std::to_string(GetCurrentProcessId()) +
                            "-" + std::to_string(GetTickCount64());
        std::string target = probe + "-target";
        CreateDirectoryA(target.c_str(), nullptr);
        std::vector<LinkKind> made;
        for (LinkKind kind : {LinkKind::Junction, LinkKind::Symbolic, LinkKind::Unix}) {
            if (!MakeLink(kind, probe, target)) continue;
            made.push_back(kind);
            RemoveMadeLink(kind, probe);
        }
        RemoveDirectoryA(target.c_str());
        return made;
    }();
    return kinds;
}
