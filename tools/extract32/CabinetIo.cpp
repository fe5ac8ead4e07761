#include "CabinetIo.h"

#include "Text.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <vector>

namespace cabio {

namespace {

std::vector<HANDLE> openFiles;
DWORD lastWriteError = ERROR_SUCCESS;

INT_PTR Track(HANDLE file) {
    if (file == INVALID_HANDLE_VALUE) return -1;
    openFiles.push_back(file);
    return reinterpret_cast<INT_PTR>(file);
}

bool Untrack(HANDLE file) {
    auto found = std::find(openFiles.begin(), openFiles.end(), file);
    if (found == openFiles.end()) return false;
    openFiles.erase(found);
    return true;
}

HANDLE AsFile(INT_PTR handle) {
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

FNALLOC(Alloc) {
    return std::malloc(cb);
}

FNFREE(Free) {
    std::free(pv);
}

FNOPEN(Open) {
    (void)pmode;
    // FDI only ever reads here: the extracted files are opened by the extraction.
    if (oflag & (_O_WRONLY | _O_RDWR | _O_CREAT)) return -1;
    std::wstring path = Widen(pszFile, CP_UTF8);
    return Track(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

FNREAD(Read) {
    DWORD done = 0;
    return ReadFile(AsFile(hf), pv, cb, &done, nullptr) ? done : static_cast<UINT>(-1);
}

FNWRITE(Write) {
    DWORD done = 0;
    if (!WriteFile(AsFile(hf), pv, cb, &done, nullptr))
        lastWriteError = GetLastError();
    else if (done != cb)
        lastWriteError = ERROR_DISK_FULL;
    else
        return done;
    return static_cast<UINT>(-1);
}

FNCLOSE(Close) {
    Untrack(AsFile(hf));
    return CloseHandle(AsFile(hf)) ? 0 : -1;
}

FNSEEK(Seek) {
    // FDI's SEEK_SET, SEEK_CUR and SEEK_END are the platform's FILE_BEGIN,
    // FILE_CURRENT and FILE_END.
    LARGE_INTEGER distance{};
    distance.QuadPart = dist;
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(AsFile(hf), distance, &position, static_cast<DWORD>(seektype))) return -1;
    return static_cast<long>(position.QuadPart);
}

std::string FdiPath(const std::wstring& path) {
    return Narrow(path, CP_UTF8);
}

INT_PTR Adopt(HANDLE file) {
    return Track(file);
}

bool Reclaim(INT_PTR handle, HANDLE& file) {
    file = AsFile(handle);
    return Untrack(file);
}

DWORD LastWriteError() {
    return lastWriteError;
}

} // namespace cabio
