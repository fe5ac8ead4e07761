// Registry routines. Keys are always opened in the 32-bit view, where the setup
// program, a 32-bit program, has its keys on 64-bit Windows too.
#pragma once

#include <windows.h>

#include <string>

namespace modRegistry {

// True when Root\SubKey can be opened for reading; the key is not left open.
bool RegKeyExists(HKEY Root, const std::string& SubKey);
// Writes Value as REG_SZ (its bytes and a NUL) into HKEY_LOCAL_MACHINE\SubKey,
// creating the key and its parents. Failures pass silently.
void RegWriteString(const std::string& SubKey, const std::string& ValueName, const std::string& Value);

} // namespace modRegistry
