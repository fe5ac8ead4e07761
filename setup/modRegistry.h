// Registry routines. Keys are always opened in the 32-bit view, where the setup
// program, a 32-bit program, has its keys on 64-bit Windows too.
#pragma once

#include <windows.h>
#undef RegDeleteKey

#include <optional>
#include <string>

namespace modRegistry {

// True when Root\SubKey can be opened for reading; the key is not left open.
bool RegKeyExists(HKEY Root, const std::string& SubKey);
// Writes Value as REG_SZ (its bytes and a NUL) into HKEY_LOCAL_MACHINE\SubKey,
// creating the key and its parents. Failures pass silently.
void RegWriteString(const std::string& SubKey, const std::string& ValueName, const std::string& Value);
// A value of HKEY_LOCAL_MACHINE\SubKey as text, the way the shell object's RegRead
// gives it: REG_SZ and REG_EXPAND_SZ as stored (unexpanded, up to a NUL), REG_DWORD as
// its signed decimal number. nullopt when the key or the value is missing or cannot be
// read, and for the types that RegRead gives as arrays (REG_BINARY, REG_MULTI_SZ) or
// does not read at all. An empty string value gives "".
std::optional<std::string> RegReadText(const std::string& SubKey, const std::string& ValueName);
// Deletes the key HKEY_LOCAL_MACHINE\SubKey. A key that has sub-keys is not removed;
// false then, and when it cannot be deleted or is missing.
bool RegDeleteKey(const std::string& SubKey);

} // namespace modRegistry
