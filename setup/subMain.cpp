#include "subMain.h"

#include "platform/Win32Handles.h"
#include "modLanguage.h"
#include "modRegistry.h"
#include "modSystem.h"
#include "ui/MsgBox.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdint>

namespace subMain {

namespace {

bool Refuse(const char* key) {
    ui::MsgBox(modLanguage::GetText(key), MB_OK | MB_ICONINFORMATION, "");
    return false;
}

constexpr DWORD kVer9xPlatform = 1; // VER_PLATFORM_WIN32_WINDOWS

} // namespace

void InitCommonControlClasses() {
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_USEREX_CLASSES};
    InitCommonControlsEx(&classes);
}

bool CheckAdminRights() {
    UniqueHandle disk(CreateFileA("\\\\.\\PHYSICALDRIVE0", GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (reinterpret_cast<intptr_t>(disk.get()) > 0) return true;
    return Refuse("error_privileges");
}

bool CheckWindowsVersion() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    if (version.dwPlatformId != kVer9xPlatform) return true;
    return Refuse("error_old_windows");
}

bool CheckFramework() {
    if (modRegistry::RegKeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\.NETFramework\\policy\\v2.0"))
        return true;
    return Refuse("error_framework");
}

bool InstallControls() {
    bool installed = modSystem::InstallControl("MSCOMCTL.OCX");
    if (installed) installed = modSystem::InstallControl("VARIZARO.ZID");
    return installed;
}

bool Check32BitSystem() {
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    HMODULE kernel = GetModuleHandleA("kernel32");
    auto isWow64Process = kernel ? reinterpret_cast<IsWow64ProcessFn>(
                                       reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")))
                                 : nullptr;
    BOOL wow64 = FALSE;
    if (isWow64Process) isWow64Process(GetCurrentProcess(), &wow64);
    return !wow64;
}

} // namespace subMain
