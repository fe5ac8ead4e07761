// This run's cabinet folder: where the update step writes the built-in cabinets and the
// downloads, and where the installation step extracts the library cabinets and places their
// files from. The program runs with administrator rights, so it works where no other program
// of the user can change anything under it: a new folder, with a name nobody can guess, in
// the Windows folder's Temp (where only the system and the administrators may touch what
// others made), created with an access list that lets nobody else write in it
// (privatefolder::kAccess), and held open from its making until it is removed. Never the
// user's temporary folder: its path comes from the user's environment, and any folder on it
// may be a link that the user re-points while the program works.
#pragma once

#include <string>

namespace modUpdate {

// Where cabinet folders are made: the Windows folder's Temp, ending in "\".
std::string CabinetFolderParent();

// Makes a new cabinet folder, "QTV-" and a random name, in `parent` (ending in "\") and
// holds it; a cabinet folder made before is removed first. A folder that cannot be made or
// held is reported by ShowError ("Error in CreateDirectory():" and its path) and gives
// false: there is no cabinet folder then, and no cabinet is installed.
bool MakeCabinetFolder(const std::string& parent = CabinetFolderParent());

// The cabinet folder, ending in "\"; "" when none is held.
std::string CabinetFolder();
// True while a cabinet folder is held.
bool CabinetFolderHeld();

// Lets the cabinet folder go and removes it with everything in it; silent.
void RemoveCabinetFolder();

} // namespace modUpdate
