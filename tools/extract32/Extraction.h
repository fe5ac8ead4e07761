// Extraction of one cabinet with cabinet.dll's FDI functions.
#pragma once

#include "ExitCode.h"

#include <string>

// Extracts every file of `cabinet` into `destination`, with the sub-folders stored
// in the cabinet, creating the destination and its missing parents first. Existing
// files are replaced only with `overwrite` (see CreateTarget). An entry whose name
// would leave the destination (see CheckEntryName) is not written; a file that
// cannot be created is skipped; both are reported and the other files are still
// extracted. A missing or damaged cabinet, or a destination that cannot be created,
// ends the extraction; a file that was being written when the cabinet turned out
// damaged is removed again, so that no truncated file is left behind. Every problem
// is written to the error stream; the result is the most serious one.
ExitCode ExtractCabinet(const std::wstring& cabinet, const std::wstring& destination, bool overwrite);
