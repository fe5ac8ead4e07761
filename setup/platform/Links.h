// Files and folders reached through handles that do not follow links, and telling a link
// from what it points to, on Windows and under Wine.
//
// Windows marks a reparse point in the attributes of its name and of a handle opened with
// FILE_FLAG_OPEN_REPARSE_POINT, which holds the reparse point itself, and its tag says what it
// is: a link (symbolic link, junction) names another place; most others keep their content
// where they stand (every folder and file of a sync service, deduplicated and compressed
// files) and are no links. Wine 8 marks a Unix link to a folder in the attributes of its name
// only (0x410, reparse tag 0), and one to a file nowhere; its handle holds the link's target.
// What gives such a link away there is where its handle lies: not in the folder it was opened
// from.
#pragma once

#include "Win32Handles.h"

#include <windows.h>

#include <string>

namespace links {

// The platform's ERROR_STOPPED_ON_SYMLINK, which the mingw headers lack: a link stood where
// a file or folder was to be reached, and it was not followed.
inline constexpr DWORD kErrorStoppedOnLink = 681;

// Reading and writing by others, not deletion: nobody can rename or remove what is held.
inline constexpr DWORD kShareAllButDeletion = FILE_SHARE_READ | FILE_SHARE_WRITE;

// `path` opened with `access` without following a link, shared as `share` says (never for
// deletion, so that nobody can rename or remove it while the handle lives). Throws SetupError.
UniqueHandle OpenUnfollowed(const std::wstring& path, DWORD access, DWORD share = kShareAllButDeletion);
// The same; empty, with the platform's error, when it cannot be opened.
UniqueHandle TryOpenUnfollowed(const std::wstring& path, DWORD access, DWORD share = kShareAllButDeletion);

// The attributes of the file or folder behind `entry`. Throws SetupError.
DWORD HandleAttributes(HANDLE entry);

// Whether a file or folder with `attributes` and the reparse tag `tag` counts as a link: a
// reparse point whose tag names another place, or whose tag is unknown (0: Wine's Unix link to
// a folder, or a tag that could not be read).
bool IsLinkByTag(DWORD attributes, DWORD tag);

// Whether `entry`, opened from `path` with OpenUnfollowed, is a link: its name or its handle
// is a reparse point that IsLinkByTag counts, or its handle lies outside `parent`. `parent` is
// the held folder that `path` names it in; none for an entry reached otherwise, whose name and
// handle are then taken at their word.
bool IsLink(const std::wstring& path, HANDLE entry, HANDLE parent);

// Marks the file or folder behind `entry` for removal, which happens when the last handle to
// it is closed: the entry opened, never a name resolved afresh. Throws SetupError.
void DeleteByHandle(HANDLE entry);
// Clears the read-only attribute among `attributes` of the entry behind `entry`.
void ClearReadOnly(HANDLE entry, DWORD attributes);

// `text` in the system's ANSI code page, widened.
std::wstring Wide(const std::string& text);

} // namespace links
