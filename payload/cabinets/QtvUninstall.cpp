// Stand-in for the product's uninstaller. It shows nothing and only records how it
// was called: each start appends its whole command line and CR LF to
// QtvUninstall.log in its own folder, so that a test sees what the uninstall entry
// or a predecessor migration started.
#include <windows.h>

#include <string>

namespace {

std::string LogPath() {
    char path[MAX_PATH];
    std::string self(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
    return self.substr(0, self.find_last_of('\\') + 1) + "QtvUninstall.log";
}

bool AppendLine(const std::string& path, const std::string& line) {
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string text = line + "\r\n";
    DWORD written = 0;
    BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == text.size();
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return AppendLine(LogPath(), GetCommandLineA()) ? 0 : 1;
}
