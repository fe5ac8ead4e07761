// Folders of the elevated program's own: created new with an access list that lets only the
// system and the administrators change anything in them, and held open so that nobody can
// rename or remove them while the program works there.
#pragma once

#include "Win32Handles.h"

#include <string>

namespace privatefolder {

// Full access for the system and the administrators, reading only for the folder's owner
// (which takes away the owner's implicit right to change the list), nothing for anybody
// else. Inherited by what is created inside.
inline constexpr const char* kAccess = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FR;;;OW)";

// Creates `folder` (a full path, without a final "\") with kAccess and holds it (Hold).
// Fails when anything has that name already: a folder the program did not make is never
// used. Throws SetupError.
UniqueHandle Create(const std::string& folder);

// `folder` opened without following a link so that it cannot be renamed or removed while
// the handle lives. Throws SetupError when it cannot be opened or is no plain folder (a
// link or other reparse point).
UniqueHandle Hold(const std::string& folder);

// The access list set on `folder`, read back as SDDL text ("D:..."); "" when it cannot be read.
std::string Access(const std::string& folder);

// `stem` followed by 32 hexadecimal digits from the platform's random number generator:
// a name nobody can guess before it is made. Throws SetupError.
std::string RandomName(const std::string& stem);

} // namespace privatefolder
