// extract32's command line, in the form the installer builds:
//
//   "extract32.exe" /Y "C:\folder\101.cab" /L "C:\folder" *.*
//
// Arguments are split by the platform's rules (quotes group blanks; a backslash
// only escapes a quote). Switches are case-insensitive and may come in any order:
//   /Y        replace existing files, read-only ones included, without asking
//   /L dir    the destination folder (default: the current folder)
//   cabinet   the first argument that is not a switch
//   *.*       what to extract; only every file ("*.*" or "*", also when left out)
// A path that ends in a backslash before its closing quote ("C:\dir\") takes the
// quote as part of the text, as every program on the platform does: the installer
// therefore passes the destination without its final backslash, and a bare drive
// ("E:", from the folder E:\) names that drive's root, not its current folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct Arguments {
    std::wstring cabinet;
    std::wstring destination = L".";
    bool overwrite = false;
};

// The arguments of a whole command line, the program's own name left out.
std::vector<std::wstring> SplitCommandLine(const wchar_t* commandLine);

// The arguments understood; nullopt with `problem` set when they are not.
std::optional<Arguments> ParseArguments(const std::vector<std::wstring>& arguments, std::wstring& problem);
