// What a run leaves on the machine (the test's own Wine prefix), read as the test needs it,
// and the machine prepared before a run.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace e2e {

// A REG_SZ value; none when the key or value is missing. HKEY_LOCAL_MACHINE\SOFTWARE is read
// in the 32-bit view, where the installer writes.
std::optional<std::string> RegText(HKEY root, const std::string& subKey, const std::string& name);
bool RegKeyPresent(HKEY root, const std::string& subKey);
void RegSetText(HKEY root, const std::string& subKey, const std::string& name, const std::string& value);

// The key that the .NET check asks for.
void CreateFrameworkKey();
// What the registrable stand-ins recorded for `file` ("UR" after an unregistration and a
// registration); "" when nothing.
std::string ControlMarks(const std::string& file);

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// Folders of the machine, each ending in "\".
std::string SystemFolder();
std::string SpecialFolder(int csidl);
std::string TempFolder();

// A copy of `exe` in a folder of its own (under the temporary folder) in which the named
// resource of `type` holds `bytes`.
std::string ExeWithResource(const std::string& exe, const char* type, const char* name, const std::string& bytes);

} // namespace e2e
