// Where the setup program's later library loads look. It runs elevated and is usually started
// from a folder that any program may write (a downloads folder), which the platform's standard
// search order looks in first for every library outside the platform's known libraries.
#pragma once

namespace libraries {

// Restricts the search of every later load, and of the libraries such a load pulls in, to the
// system folder. The program's import table names only known libraries; every other one is
// delay-loaded (cmake/QvDelayImports.cmake), so this must come before any other call. A Windows
// 7 without the update that brings SetDefaultDllDirectories keeps its standard order.
void SearchSystemFolderOnly();

} // namespace libraries
