// The installation step of wizard page 6: the two library cabinets extracted and each file
// placed in the system folder by its extension (COM libraries registered once a cabinet's
// files are all placed), the application extracted into the installation folder, the
// optional files beside the setup program copied, services created, the two settings
// files written, a predecessor migrated and the uninstall entry written; then page 7.
//
// Nothing but what the program itself wrote or verified is installed: a cabinet is taken
// only from this run's cabinet folder (modUpdateCabinetFolder.h), where no other program of
// the user can change anything, and extracted only while held with the bytes the update
// step recorded for it (modUpdateCabinetRecord.h); each library cabinet is extracted into
// an extraction folder made anew for it there (MakeWorkFolder), so a file that lay there is
// never placed. The cabinet folder is removed with all in it when the step ends.
//
// The step looks at no routine's result and goes on past every failure, with ShowError's
// reports suppressed until page 7 is shown. So do its own operations: a data.ini or
// fondo.jpg that cannot be copied (a link among them, or at a level of the program's folder,
// is not followed and not copied), and a settings file that cannot be deleted or written,
// are skipped without a word, as every failed routine is; the wizard offers no way out of
// page 6, so the installation always ends on page 7, an unexpected failure included.
#pragma once

#include "platform/Win32Handles.h"

#include <windows.h>

#include <functional>
#include <string>

namespace modInstalacion {

// Which column of the placement rules a cabinet's files follow.
enum class LibraryCabinet { Devices101, Runtime102 };

// Where a file of a library cabinet goes and how.
struct Placement {
    std::string Dest; // full path in the system folder (drivers\ for .sys)
    bool UseMoveDll;  // MoveDll (version-checked) rather than MoveFile
    bool Register;    // on the registration list (.dll and .ocx)
};

// The placement of `name` (a file of the extraction folder) for `systemFolder` (ending in
// "\"): .ocx and .dll keep their name and are registered; .ocx_, .dll_, .tlb_ and .olb_
// lose the final "_"; .sys goes into drivers\; anything else keeps its name. Cabinet
// 102 moves libraries with MoveDll, cabinet 101 moves everything with MoveFile.
Placement PlacementOf(const std::string& name, const std::string& systemFolder, LibraryCabinet cabinet);

// The settings files' language code of the language list's index text: "0" en, "1" es,
// "2" pt, "3" it, "4" fr, "5" es-mx, "6" ca, "7" nl, "8" hr; anything else "".
std::string LanguageCodeOfIndex(const std::string& index);

// The uninstall command: the system folder's QtvUninstall.exe, then AppName and the
// installation folder, each in single quotes; `installFolder` is taken without a final
// "\" ("E:\" gives 'E:').
std::string UninstallCommand(const std::string& systemFolder, const std::string& appName,
                             const std::string& installFolder);

// The day as eight digits, yyyymmdd.
std::string InstallDate(const SYSTEMTIME& day);

// Extracts every file of Folder + CabName, with its stored sub-folders, into Folder (less
// its final "\") with the extraction tool in the system folder, and waits for it to end.
// The tool's exit code is not looked at. A tool that cannot be started is reported by
// ShellWait; "Extract file :" and the cabinet report a failure of this routine's own.
void ExtractCabinet(const std::string& Folder, const std::string& CabName);
// The same into Destination (a full path, with or without a final "\") in place of Folder.
void ExtractCabinetTo(const std::string& Folder, const std::string& CabName, const std::string& Destination);

// Runs `work` as the step's body: error reports suppressed, the bar running and the
// waiting hint shown while it runs; then, however it ends, the bar stopped, page 7 shown
// and reports back on, as the wizard expects of the step. An unexpected failure of `work`
// goes on to the caller after that (the window's handler reports it).
void RunOnPage6(const std::function<void()>& work);

// Makes `folder` anew for this run: whatever stands at that path is removed first (a link
// as the link only), the folder is created with privatefolder::kAccess and held open as long
// as the returned handle lives. Empty when it cannot be made anew, for instance when
// something there cannot be removed: a folder the step did not make is never used.
UniqueHandle MakeWorkFolder(const std::string& folder);

// The whole step, from frmMain's page 6 to its switch to page 7.
void RunInstallation();

} // namespace modInstalacion
