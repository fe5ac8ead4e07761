// extract32's exit codes. When several problems occur the most serious one, the
// lowest non-zero code, is the program's exit code.
#pragma once

enum class ExitCode : int {
    Success = 0,        // every file of the cabinet was written
    Usage = 1,          // the command line was not understood; nothing was done
    CabinetMissing = 2, // the cabinet does not exist or cannot be opened
    CabinetDamaged = 3, // not a cabinet, an unknown version, corrupt data, or part of a set
    WriteFailed = 4,    // the destination or a file in it could not be created or written, or a
                        // link stands in the way (links below the destination are not followed)
    EntryRefused = 5,   // an entry named a place outside the destination; the rest was written
};

// The more serious of two outcomes.
constexpr ExitCode Worse(ExitCode a, ExitCode b) {
    if (a == ExitCode::Success) return b;
    if (b == ExitCode::Success) return a;
    return static_cast<int>(a) < static_cast<int>(b) ? a : b;
}
