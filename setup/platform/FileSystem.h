// File and folder work with the semantics the setup program's routines rely on:
// a forced deletion clears the read-only attribute first, an unforced one fails on a
// read-only file; copying fails onto a read-only file (on Wine too); moving fails
// when the target exists; folder creation fails when the folder exists or its
// parent is missing. Queries never throw; actions throw SetupError with the
// platform's error.
#pragma once

#include "Links.h"

#include <windows.h>
#undef DeleteFile
#undef MoveFile
#undef CopyFile

#include <string>
#include <string_view>

namespace fso {

// A link stood where a file or folder was to be reached, and it was not followed.
inline constexpr DWORD kErrorStoppedOnLink = links::kErrorStoppedOnLink;

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// A drive ("C:" names the drive's current folder) or, once resolved, the root of a
// drive or share: never emptied as a whole, whatever path a caller was handed.
bool IsDriveOrRoot(const std::string& path);

void DeleteFile(const std::string& path, bool force);
// The folder with its whole content. A link (symbolic link, junction), the folder
// itself or any entry in it, is removed as a link and never followed; a link that
// cannot be removed without touching what it points to (Wine's Unix links) is left
// and fails with kErrorStoppedOnLink. Each entry is held open while it is
// examined and removed, so that it cannot be swapped for a link meanwhile. A drive or
// the root of a drive or share is refused.
void DeleteFolder(const std::string& path, bool force);
void MoveFile(const std::string& source, const std::string& dest);
// Copies the file open as `source` (with read access), read through that handle from its
// start and never again by a name. `dest` takes the source's attributes and time of last
// write, as the platform's copy gives it; a copy that fails part-way leaves no `dest` behind.
void CopyFile(HANDLE source, const std::string& dest, bool overwrite);
void CreateFolder(const std::string& path);

// Creates or replaces `path` so that it holds exactly `bytes`.
void WriteFile(const std::string& path, std::string_view bytes);
// Adds `bytes` at the end of `path`, creating it when missing; the file is open
// only for this call.
void AppendFile(const std::string& path, std::string_view bytes);
// The whole content of the file `path`.
std::string ReadFile(const std::string& path);

} // namespace fso
