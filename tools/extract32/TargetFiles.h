// The files and folders an extraction creates. Paths are full paths.
//
// Below the destination nothing is followed: each folder level and each target is
// opened without following a link (symbolic link, junction, any reparse point), held
// open without FILE_SHARE_DELETE until the target is open, and refused when it is a
// link, so that an entry is written inside the destination or not at all. The
// destination itself, and the folders above it, are the caller's and are taken as
// they resolve.
#pragma once

#include <windows.h>

#include <string>

// The error of a level or target that is a link: ERROR_STOPPED_ON_SYMLINK, which the
// mingw headers lack.
inline constexpr DWORD kErrorLinkRefused = 681;

// Creates each missing folder of `path`. False with the platform's error set when a
// level cannot be created (or exists as a file).
bool CreateFolderTree(const std::wstring& path);

// Opens `destination`\`relative` for writing, empty, creating the missing folders of
// `relative` first. An existing file is replaced only with `overwrite`, then also
// when it is read-only, hidden or system (the cabinet's copy is what the caller asked
// for); without it the call fails with ERROR_FILE_EXISTS. Replacing removes the
// existing name and creates a new file, so that the file's other names (hard links),
// if it has any, keep its content and attributes. A level or target that is a link
// fails with kErrorLinkRefused. INVALID_HANDLE_VALUE with the error set on failure.
HANDLE CreateTarget(const std::wstring& destination, const std::wstring& relative, bool overwrite);

// Gives a written file the date, time and attributes (read-only, hidden, system,
// archive) stored with it in the cabinet, through its handle, and closes it. False
// when it could not be closed; a date or attribute that cannot be set is left as it is.
bool FinishTarget(HANDLE file, USHORT dosDate, USHORT dosTime, USHORT attributes);

// Removes a file that CreateTarget opened, through its handle, and closes it.
void DiscardTarget(HANDLE file);
