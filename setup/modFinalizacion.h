// The finish step: the shortcuts the user ticked on the last page, each listed in
// Uninstall.log for the uninstaller, and the installed application started.
//
// Uninstall.log lives in the installation folder: ANSI text, no header or byte-order
// mark, one line per shortcut saved (the ".lnk" path without leading and trailing
// blanks, then CR LF). The file is opened for appending for each line, so lines of
// an earlier installation into the same folder stay.
//
// Failures: a shortcut that cannot be saved (its folder is missing, the disk
// refuses it) is skipped and gets no line; the following shortcuts and options
// still run, since the program ends after this step whatever happens and each
// shortcut made is worth having. A line that cannot be appended is skipped the same
// way. Neither is reported. A Start-menu folder that cannot be created is reported
// by CreateDirectory itself; a failed start of the application is not looked at.
#pragma once

#include <string>

namespace modFinalizacion {

// The four options of the last page, in the order they are carried out.
struct FinishOptions {
    bool StartMenu = false;      // frmMain.Check1
    bool Desktop = false;        // frmMain.Check2
    bool QuickLaunch = false;    // frmMain.Check3
    bool RunApplication = false; // frmMain.Check4
};

// Where shortcuts live, each ending in "\": the all-users Programs folder of the
// Start menu, the user's desktop folder and the user's Quick Launch folder (which
// is not created when missing).
std::string CommonProgramsFolder();
std::string DesktopFolder();
std::string QuickLaunchFolder();

// Carries out the ticked options for the installation in `installFolder` (ending
// in "\"): the Start-menu folder named after AppName created and filled from
// ShortcutPrograms, then the desktop shortcuts from ShortcutDesktop, the Quick
// Launch shortcuts from ShortcutQuickLaunch (each entry: Key, the file relative to
// the installation folder; Value, the shortcut's name), then the application,
// installFolder followed by Executable, started in installFolder without waiting.
void CreateShortcutsAndRunIn(const std::string& installFolder, const FinishOptions& options);

// Saves the shortcut Folder + LinkName + ".lnk" to Target, started in Target's
// folder (up to and including its last "\"), and appends its path to
// installFolder's Uninstall.log. False when it was not saved.
bool AddShortcutIn(const std::string& installFolder, const std::string& Target, const std::string& Folder,
                   const std::string& LinkName);

// The step as Finish on the last page runs it: the installation folder is frmMain's
// path box, the options its four check boxes as they stand.
void CreateShortcutsAndRun();
// One shortcut, logged in the Uninstall.log of frmMain's installation folder.
void AddShortcut(const std::string& Target, const std::string& Folder, const std::string& LinkName);

} // namespace modFinalizacion
