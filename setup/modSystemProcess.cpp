// External programs and library registration of modSystem.
#include "modSystem.h"

#include "platform/ChildEnvironment.h"
#include "platform/FileSystem.h"
#include "ui/App.h"
#include "platform/SetupError.h"
#include "platform/Win32Handles.h"
#include "modDeclarate.h"
#include "modResources.h"

#include <optional>

namespace modSystem {

using modDeclarate::ShowError;

namespace {

constexpr DWORD kPollMilliseconds = 100;

// In the system folder and with the machine's Path: a library that the program loads, and
// the libraries that one imports, are never looked for in the folder the setup program was
// started from (a downloads folder) nor in a folder of the user's PATH, which another program
// of the user may fill while this one runs elevated.
UniqueHandle StartHidden(const std::string& CommandLine) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    std::string line = CommandLine; // CreateProcessA may write into it
    std::wstring environment = childenv::ProgramEnvironment();
    const std::string folder = SystemDirectory();
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                        environment.data(), folder.c_str(), &startup, &process))
        RaiseLastError();
    CloseHandle(process.hThread);
    return UniqueHandle(process.hProcess);
}

// Polls on the handle the start returned: a process id could already name another
// process, and an exit code of 259 (STILL_ACTIVE) must not look like a running one.
DWORD WaitForEnd(const UniqueHandle& process) {
    bool running = true;
    while (running) {
        running = WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
        ui::DoEvents();
        Sleep(kPollMilliseconds);
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.get(), &exitCode);
    return exitCode;
}

// ShellWait that also hands back the program's exit code; no value when the program
// could not be started (reported).
std::optional<DWORD> RunAndWait(const std::string& CommandLine) {
    try {
        UniqueHandle process = StartHidden(CommandLine);
        return WaitForEnd(process);
    } catch (const SetupError& e) {
        ShowError("Error in ShellWait() invoke: " + CommandLine, e.Number(), e.Description());
        return std::nullopt;
    }
}

std::string RegistrationCommand(const std::string& FilePath, const char* switches) {
    std::string command = "\"";
    command += SystemDirectory();
    command += "regsvr32.exe\" \"";
    command += FilePath;
    command += "\"";
    command += switches;
    return command;
}

} // namespace

bool ShellWait(const std::string& CommandLine) {
    return RunAndWait(CommandLine).has_value();
}

bool RegisterLibrary(const std::string& FilePath) {
    try {
        // No file name holds a double quote, so a path that exists cannot break out
        // of its quotes on the command line.
        if (!fso::FileExists(FilePath)) return true;
        // Unregistering a library that was never registered may fail; that is no error.
        ShellWait(RegistrationCommand(FilePath, " /U /S"));
        // A registration that fails must not pass for one that worked. regsvr32's exit
        // code is the number; it has no text of the platform's.
        std::optional<DWORD> exitCode = RunAndWait(RegistrationCommand(FilePath, " /S"));
        if (exitCode && *exitCode != 0) throw SetupError(static_cast<int32_t>(*exitCode), "");
        return true;
    } catch (const SetupError& e) {
        ShowError("Could not register library : " + FilePath, e.Number(), e.Description());
        return false;
    }
}

bool InstallControl(const std::string& FileName) {
    std::string target = SystemDirectory() + FileName;
    if (fso::FileExists(target)) DeleteFile(target, false);
    // Held by a running program: keep it as it is, registered as it was.
    if (fso::FileExists(target)) return true;
    if (!modResources::SaveResource(FileName, "DLLS", target)) return true;
    return RegisterLibrary(target);
}

} // namespace modSystem
