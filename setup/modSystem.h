// File, folder, process, library and service routines of the setup program. Each
// routine that touches a file, folder, library or process catches its own failures
// and reports them through ShowError with a fixed English message.
#pragma once

#include <windows.h>
#undef DeleteFile
#undef MoveFile
#undef CreateDirectory
#undef RemoveDirectory

#include <cstdint>
#include <string>
#include <vector>

namespace modSystem {

// Files and folders. Folder paths may end in "\" or not.

// Deletes FilePath, read-only or not. True also when there was nothing to delete;
// false after a failure, reported only when ShowErrors is set.
bool DeleteFile(const std::string& FilePath, bool ShowErrors);
// Moves Source to Dest, replacing a Dest that is not read-only.
void MoveFile(const std::string& Source, const std::string& Dest);
// Moves a library unless Dest holds one of a higher major version; in that case
// Source is deleted. Equal versions, and two files without version, replace Dest.
void MoveDll(const std::string& Source, const std::string& Dest);
// True when `version` (a major version as decimal text, "" for none) ranks below `other`.
bool MajorVersionRanksBelow(const std::string& version, const std::string& other);
// The file's major version as decimal text; "" when it has no version information or
// it cannot be read. Reports nothing.
std::string GetDllVersion(const std::string& FileName);
// The file's version information block; empty when it has none or cannot be read.
std::vector<char> ReadVersionInfo(const std::string& FileName);
// The major version in a version information block, its high word read as a signed
// 16-bit number, as decimal text; "" for an empty block or one without fixed file
// information.
std::string MajorVersion(const std::vector<char>& info);
// Lower-case text after the last "."; the whole name when there is none.
std::string GetExtension(const std::string& FileName);
// Creates the folder and its missing parents. False after a reported failure.
bool CreateDirectory(const std::string& FolderPath);
// Creates each missing level of FolderPath; throws SetupError.
void CreateDirectoryTree(const std::string& FolderPath);
// Removes the folder with its whole content. True also when it is missing.
bool RemoveDirectory(const std::string& FolderPath, bool ShowErrors);

// Folders, each with a final "\".

// The 32-bit system folder (the WoW64 one on 64-bit Windows); "\" alone when the
// platform gives none.
std::string SystemDirectory();
std::string ProgramFilesDirectory();
std::string AppDataDirectory();
// The temporary folder exactly as the platform gives it.
std::string TempDirectory();
// A CSIDL folder, not created when missing; "\" alone when the platform has none.
std::string SpecialFolder(int32_t Csidl);

// Processes and libraries.

// Runs CommandLine with a hidden window and waits for it to end, yielding to the
// message loop every 100 ms, without a time limit. False when it cannot be started.
bool ShellWait(const std::string& CommandLine);
// Unregisters, then registers, the library with the system's regsvr32, silently.
// False after a reported failure of the registration (regsvr32's exit code); a
// registration program that cannot be started is reported by ShellWait only.
bool RegisterLibrary(const std::string& FilePath);
// Writes the embedded control file FileName (type DLLS) into the system folder and
// registers it. An existing file there that cannot be deleted is left as it is.
bool InstallControl(const std::string& FileName);

// Creates an auto-start service running as LocalSystem and starts it. A name that is
// taken leaves the existing service as it is.
void InstallService(const std::string& ServiceName, const std::string& BinaryPath);

} // namespace modSystem
