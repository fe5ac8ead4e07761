// A folder that another program of the same user may change (the user's desktop,
// application data and Quick Launch folders), worked in by the elevated program without
// following a link: each level of its path is opened from the top without following one
// and held, so that while the object lives no level can be renamed, removed or swapped for
// a link, and a file in it is removed, created and read through its own name, never through
// a link's. A link at any level, or at a file's name, is refused, and so is reading a file
// that has another name as well.
#pragma once

#include "Win32Handles.h"

#include <string>
#include <string_view>
#include <vector>

class LinkFreeFolder {
  public:
    // Opens and holds each level of `folder`, a full path ("C:\..." or "\\server\share\...",
    // with or without a final "\"), below its root. With `create`, a missing level is
    // created in the level above it; without, a missing level fails. Throws SetupError:
    // links::kErrorStoppedOnLink when a level is a link, the platform's error otherwise.
    LinkFreeFolder(const std::string& folder, bool create);

    // The folder, ending in "\".
    const std::string& Path() const { return path_; }

    // Removes the file `name` of this folder; nothing there is nothing to do. `force`
    // removes a read-only file too; without it a read-only file fails. A link standing at
    // that name is refused (kErrorStoppedOnLink), a folder fails: neither is touched.
    void RemoveFile(const std::string& name, bool force);
    // Puts a new file `name` holding exactly `bytes` in place of the file of that name,
    // which is removed first as RemoveFile removes it. The new file is created only where
    // no name stands, so nothing that appears there meanwhile is written through.
    void WriteNewFile(const std::string& name, std::string_view bytes, bool force = false);
    // The file `name` of this folder opened for reading, shared for reading only, so that
    // nobody changes or renames it while it is read through the handle. A link standing at
    // that name, or a file that has another name too (a hard link, which may lie in a folder
    // the user cannot read), is refused (kErrorStoppedOnLink); a folder fails
    // (ERROR_ACCESS_DENIED), as does no file there (ERROR_FILE_NOT_FOUND).
    UniqueHandle OpenFileToRead(const std::string& name) const;

  private:
    std::string path_;
    std::vector<UniqueHandle> levels_; // the root, then each level below it
};
