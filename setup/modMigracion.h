// Predecessor migration: when an earlier product (the predecessor) is installed, its
// data files are copied into the new installation folder and the old installation
// is removed: its folder, its Start-menu folder, its desktop and Quick Launch
// shortcuts and its uninstall entry. Nothing is shown and nothing asked; the first
// failure ends the migration silently, with what was done so far left done.
//
// The old folder comes from another program's registry entry, so it is trusted
// only as far as OldFolderVerdict says: a folder that is a drive or share root, a
// link, a file, a protected folder of the system or one that holds the new
// installation is neither copied from nor removed, and the uninstall entry stays.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace modMigracion {

// Rules on plain data.

// "Tillaro .Net" for the Name "Horvane Pro EU" exactly, "Custovel .Net" for any other.
std::string PredecessorName(const std::string& appName);
// The predecessor's uninstall key below HKEY_LOCAL_MACHINE (32-bit view).
std::string PredecessorUninstallKey(const std::string& predecessor);
// The old folder in an uninstall command of the form
//   program 'Product Name' 'C:\Folder'
// : the command less its last character, the text after the last "'" of that (all
// of it without one), and a final "\". nullopt for an empty command.
std::optional<std::string> OldFolderFromCommand(const std::string& command);

// What the file system says about the old folder. `fullPath` is normalised: full,
// long names, no final "\" (a drive root reads "C:").
struct OldFolderFacts {
    std::string path; // as taken from the command
    std::string fullPath;
    bool exists = false; // as a file or a folder
    bool isFolder = false;
    bool isLink = false; // a reparse point: a junction or symbolic link
};

// The folders the old folder must not be, each normalised like OldFolderFacts.
struct ProtectedFolders {
    // Never removed, nor any folder above them: the special folders (Program
    // Files in both views, the common and the user's Programs, desktop, documents
    // and application data folders, the profile, the temporary folder, the
    // system folders) and the new installation folder.
    std::vector<std::string> withParents;
    // Never removed, nor any folder above or inside it: the Windows folder.
    std::vector<std::string> wholeTree;
};

enum class OldFolderVerdict {
    Missing, // nothing there: nothing copied or removed, the uninstall entry goes
    Remove,  // the predecessor's folder: copy its data files, remove it and its shortcuts
    Refuse,  // not a folder that may be removed: nothing copied or removed, the entry stays
};

// Refuse when the old folder exists but is a file or a link, is not a full path
// (drive and root, or \\server\share\...), is the root of a drive or share or a
// device path, or is (or lies above) a folder of `protectedFolders`, or lies inside
// one of its whole trees. Paths compare case-insensitively.
OldFolderVerdict JudgeOldFolder(const OldFolderFacts& facts, const ProtectedFolders& protectedFolders);

// Data files are taken over by extension (GetExtension): mdb, ini and cop.
bool IsDataFile(const std::string& fileName);

// On the machine.

// The facts of the old folder named by `path`.
OldFolderFacts InspectOldFolder(const std::string& path);
// This machine's protected folders for an installation into `installFolder`.
ProtectedFolders ProtectedFoldersFor(const std::string& installFolder);

// True when the predecessor's uninstall key can be opened.
bool IsPreviousProductInstalled();
// The migration into `installFolder` (ending in "\"), in this order: the old folder
// from the uninstall command (no command: stop, the entry stays); when the folder
// is there and may be removed, each data file directly in it copied over the file
// of that name in `installFolder` (read without following a link: a link among them
// is not copied, a link at a level of the folder stops the migration before anything
// is copied or removed), the folder removed with all its content, then
// the Start-menu folder (forced), the desktop shortcut (forced) and the Quick
// Launch shortcut (not forced: a read-only one stops the migration) removed, each
// if present; then the uninstall key deleted (one with sub-keys stays).
void MigratePreviousProductInto(const std::string& installFolder);
// The migration into frmMain's installation folder.
void MigratePreviousProduct();

} // namespace modMigracion
