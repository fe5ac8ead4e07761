// Running extract32.exe as the installer does, with its error stream redirected to
// a file, and the folders and files its tests look at.
#pragma once

#include "tests/support/TempFolder.h"

#include <windows.h>

#include <map>
#include <string>

struct ToolResult {
    DWORD exitCode = 0;
    std::string errors; // what the tool wrote to its error stream
};

// Runs the tool built beside the test program with `arguments` after its quoted
// path, and waits for it to end.
ToolResult RunExtract32(const std::string& arguments);

// The folder of the test program, with a final "\".
std::string TestProgramFolder();

// A new empty folder whose name holds blanks, removed with its content at the end.
struct ScratchFolder : testsupport::TempFolder {
    ScratchFolder() : TempFolder("qv extract ") {}
};

// Every file below `folder`, by its path relative to it, with its bytes.
std::map<std::string, std::string> ReadTree(const std::string& folder);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
std::string Quoted(const std::string& text);
