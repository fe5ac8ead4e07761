// Stand-in for the control files that the setup program carries and registers
// (MSCOMCTL.OCX, VARIZARO.ZID) in the test and demo builds. Registration and
// unregistration append "R" or "U" to a value named after this file under
// HKEY_CURRENT_USER\Software\Quantavel\ControlMarks, so a test sees what was run and in
// which order.
#include <windows.h>

#include <string>

namespace {

HMODULE self = nullptr;

std::string FileName() {
    char path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
    std::string full(path, n);
    size_t slash = full.find_last_of("\\/");
    return slash == std::string::npos ? full : full.substr(slash + 1);
}

HRESULT AppendMark(char mark) {
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Quantavel\\ControlMarks", 0, nullptr, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
    std::string name = FileName();
    char old[256] = {};
    DWORD size = sizeof old - 1;
    if (RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(old), &size) !=
        ERROR_SUCCESS)
        old[0] = '\0';
    std::string marks = std::string(old) + mark;
    rc = RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(marks.c_str()),
                        static_cast<DWORD>(marks.size() + 1));
    RegCloseKey(key);
    return HRESULT_FROM_WIN32(rc);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) self = instance;
    return TRUE;
}

extern "C" HRESULT WINAPI DllRegisterServer() {
    return AppendMark('R');
}

extern "C" HRESULT WINAPI DllUnregisterServer() {
    return AppendMark('U');
}
