#include "ErrorStream.h"

#include "Text.h"

#include <string>

void ReportError(std::wstring_view text) {
    HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE) return;
    std::wstring line = L"extract32: " + std::wstring(text) + L"\r\n";
    DWORD written = 0;
    if (GetFileType(stream) == FILE_TYPE_CHAR &&
        WriteConsoleW(stream, line.data(), static_cast<DWORD>(line.size()), &written, nullptr))
        return;
    std::string bytes = Narrow(line, CP_ACP);
    WriteFile(stream, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}
