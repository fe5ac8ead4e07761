// extract32: extracts every file of a cabinet into a folder, for the installer.
// A program without a console: problems go to the standard error handle, and the
// exit code (ExitCode.h) says how it went.
#include "Arguments.h"
#include "ErrorStream.h"
#include "Extraction.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    std::wstring problem;
    auto arguments = ParseArguments(SplitCommandLine(GetCommandLineW()), problem);
    if (!arguments) {
        ReportError(problem);
        ReportError(L"usage: extract32 /Y cabinet /L destination *.*");
        return static_cast<int>(ExitCode::Usage);
    }
    return static_cast<int>(ExtractCabinet(arguments->cabinet, arguments->destination, arguments->overwrite));
}
