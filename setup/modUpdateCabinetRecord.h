// What the program itself put into the cabinet folder this run, so that the installation
// extracts nothing else: the digest of each cabinet's bytes at the moment the update step
// wrote it from the resources or verified its download. A cabinet is used only through a
// handle that denies writers and deletion, and only when the bytes read through that handle
// have the recorded digest.
#pragma once

#include "platform/Win32Handles.h"

#include <string>
#include <string_view>

namespace modUpdate {

// The SHA-256 digest of `bytes`.
std::string CabinetDigest(std::string_view bytes);
// The SHA-256 digest of the file behind `file`, read from its start in pieces. Throws
// SetupError when it cannot be read.
std::string CabinetDigest(HANDLE file);

// Forgets every recorded cabinet (a new update step begins).
void ForgetCabinets();
// Records `digest` as the bytes of the cabinet `File` ("101.cab"), replacing an earlier one.
void RecordCabinet(const std::string& File, std::string digest);

// `path` opened for reading so that, while the handle lives, nobody can write, rename or
// delete it (the open fails while somebody else may write it); empty when it cannot be.
UniqueHandle OpenDenyingWriters(const std::string& path);

// `path` opened as OpenDenyingWriters does, when the bytes read through that handle are the
// ones recorded for the cabinet `File`; empty otherwise (nothing recorded, another content,
// no file). Keep it while the cabinet is used: its bytes cannot change meanwhile.
UniqueHandle OpenRecordedCabinet(const std::string& path, const std::string& File);

} // namespace modUpdate
