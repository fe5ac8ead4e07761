/*
 * Builds full paths to the transports and the library from the running program's own folder, so
 * tests find them whatever the current directory is. The file names come from macros that the
 * build defines.
 */
#include "transport_files.h"

#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <climits>
#include <unistd.h>
#endif

namespace qvtest {

std::string ProgramDirectory() {
    char path[4096];
#if defined(_WIN32)
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string p(path, n);
    // Keeps the trailing separator, so a file name can be appended directly: "C:\t\a.exe" gives
    // "C:\t\".
    return p.substr(0, p.find_last_of("\\/") + 1);
#else
    ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0) throw std::runtime_error("cannot find the test program's folder");
    // readlink writes no terminator, so the string is built from the returned length.
    std::string p(path, size_t(n));
    return p.substr(0, p.find_last_of('/') + 1);
#endif
}

std::string SimTermFile() { return ProgramDirectory() + QV_TRANSPORT_simterm; }

std::string VariantFile(const std::string& variant) {
    const struct {
        const char* name;
        const char* file;
    } files[] = {
        {"noinit", QV_TRANSPORT_simterm_noinit},       {"noclose", QV_TRANSPORT_simterm_noclose},
        {"nosend", QV_TRANSPORT_simterm_nosend},       {"noread", QV_TRANSPORT_simterm_noread},
        {"noterminalread", QV_TRANSPORT_simterm_noterminalread}, {"noname", QV_TRANSPORT_simterm_noname},
        {"nomodem", QV_TRANSPORT_simterm_nomodem},
    };
    for (const auto& f : files)
        if (variant == f.name) return ProgramDirectory() + f.file;
    // A misspelt variant name throws here instead of surfacing later as a failed load.
    throw std::invalid_argument("no transport variant " + variant);
}

std::string LibraryFile() { return ProgramDirectory() + QV_LIBRARY_FILE; }

} // namespace qvtest
