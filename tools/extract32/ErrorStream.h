// Messages of a program without a console. The program is built for the GUI
// subsystem, so the C library's stderr is not to be relied on: the text goes
// straight to the standard error handle the process was started with (a file or
// pipe when the caller redirected it, the caller's console when it handed that
// over) and is dropped when there is none.
#pragma once

#include <string_view>

// Writes "extract32: " and the text as one line (CR LF). Files and pipes receive
// the system's ANSI code page, a console the text itself.
void ReportError(std::wstring_view text);
