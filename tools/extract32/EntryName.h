// The rule for the names stored in a cabinet: an archive never writes outside the
// folder it is extracted into. A stored name is a relative path whose parts are
// separated by "\" or "/". It is refused when it
//   - is empty or names no file (ends in a separator),
//   - starts with a separator: rooted, a UNC path (\\server\share) or a device
//     path (\\.\, \\?\),
//   - holds a ":": a drive ("C:x") or an alternate data stream,
//   - has a part made only of dots and blanks: ".." climbs out; the platform strips
//     trailing dots and blanks, so ". ." and "..." are no safer,
//   - has a part that the platform takes for a device (CON, PRN, AUX, NUL, COM1-9,
//     LPT1-9 and COM or LPT with a superscript one to three, also with an
//     extension): writing it would reach the device.
#pragma once

#include <string>
#include <string_view>

enum class EntryRefusal { None, NoFileName, Rooted, DriveOrStream, ClimbsOut, DeviceName };

EntryRefusal CheckEntryName(std::wstring_view name);

// Why a name was refused, for the message on the error stream.
const wchar_t* DescribeRefusal(EntryRefusal refusal);

// An accepted name as a relative path with "\" separators and no empty parts.
std::wstring RelativePath(std::wstring_view name);
