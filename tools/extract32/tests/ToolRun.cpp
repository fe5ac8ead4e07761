#include "ToolRun.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

constexpr DWORD kToolTimeoutMs = 120000; // generous for a slow machine under Wine

void CollectTree(const std::string& folder, const std::string& prefix,
                 std::map<std::string, std::string>& files) {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CollectTree(folder + "\\" + name, prefix + name + "\\", files);
        else
            files[prefix + name] = ReadBytes(folder + "\\" + name);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
}

HANDLE CreateInheritableFile(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

std::string TestProgramFolder() {
    char exe[MAX_PATH];
    std::string path(exe, GetModuleFileNameA(nullptr, exe, MAX_PATH));
    return path.substr(0, path.find_last_of('\\') + 1);
}

ToolResult RunExtract32(const std::string& arguments) {
    ScratchFolder scratch;
    std::string errorsPath = scratch / "stderr.txt";
    HANDLE errors = CreateInheritableFile(errorsPath);
    if (errors == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + errorsPath);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = errors;
    PROCESS_INFORMATION process{};
    std::string command = Quoted(TestProgramFolder() + "extract32.exe") + " " + arguments;
    // Started in a folder of its own on C:, so that a rooted name it wrote by
    // mistake would land on C:, where the tests look for it.
    BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  scratch.path().c_str(), &startup, &process);
    CloseHandle(errors);
    if (!started) throw std::runtime_error("cannot start " + command);

    ToolResult result;
    DWORD waited = WaitForSingleObject(process.hProcess, kToolTimeoutMs);
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (waited != WAIT_OBJECT_0) throw std::runtime_error("extract32 did not end: " + command);
    result.errors = ReadBytes(errorsPath);
    return result;
}

std::map<std::string, std::string> ReadTree(const std::string& folder) {
    std::map<std::string, std::string> files;
    CollectTree(folder, "", files);
    return files;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}
