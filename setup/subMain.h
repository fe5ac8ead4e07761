// Start-up checks of the setup program. A failing check shows its text from the
// language table in an information box with an empty title and returns false.
#pragma once

namespace subMain {

// The program's start: the checks in order, each ending the program when it fails, then the
// installation description, then the wizard. Returns with the wizard shown, or without a
// window when the program is to end.
void Main();
// Loads frmMain (its load handler runs) and shows it modeless, without an owner.
void ShowMainForm();

// Registers the extended combo-box window classes.
void InitCommonControlClasses();
// True when the process may open the first physical disk for reading and writing.
bool CheckAdminRights();
// False on the Windows 95/98/Me platform.
bool CheckWindowsVersion();
// True when the .NET Framework 2.0 policy key exists.
bool CheckFramework();
// Writes and registers the two control files the windows need; false when the
// registration of one failed (already reported).
bool InstallControls();
// True when the process does not run under WoW64.
bool Check32BitSystem();

} // namespace subMain
