// The machine-wide places the finish and migration tests work in (uninstall keys,
// Start menu, desktop, Quick Launch), cleared before and after each test. These
// tests run in a Wine prefix of their own.
#pragma once

#include <string>
#include <vector>

// The uninstall key of a product below HKEY_LOCAL_MACHINE (32-bit view).
std::string UninstallKey(const std::string& product);
// Removes the key with everything in it; nothing when it is missing.
void DeleteUninstallKey(const std::string& product);

// Removes a file (also read-only) or a folder with its content, if present.
void RemovePath(const std::string& path);

