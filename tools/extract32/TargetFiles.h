// The files and folders an extraction creates. Paths are full paths.
#pragma once

#include <windows.h>

#include <string>

// Creates each missing folder of `path`. False with the platform's error set when a
// level cannot be created (or exists as a file).
bool CreateFolderTree(const std::wstring& path);

// Opens `path` for writing, empty. An existing file is replaced only with
// `overwrite`, then also when it is read-only, hidden or system (the cabinet's copy
// is what the caller asked for); without it the call fails with ERROR_FILE_EXISTS.
// INVALID_HANDLE_VALUE with the error set on failure.
HANDLE CreateTarget(const std::wstring& path, bool overwrite);

// Gives a written file the date, time and attributes (read-only, hidden, system,
// archive) stored with it in the cabinet, and closes it. False when it could not be
// closed; a date or attribute that cannot be set is left as it is.
bool FinishTarget(HANDLE file, const std::wstring& path, USHORT dosDate, USHORT dosTime, USHORT attributes);
