// The memory and file callbacks through which cabinet.dll's FDI reads a cabinet and
// writes the extracted files. FDI knows files only by INT_PTR handles (-1 for a
// failure): here they are the platform's file handles. Every handle FDI may still
// close is tracked, so that after an aborted extraction the caller knows whether
// FDI closed the file it was writing.
#pragma once

#include <windows.h>
#include <fdi.h>

#include <string>

namespace cabio {

FNALLOC(Alloc);
FNFREE(Free);
// Opens the cabinet for reading; the name is a UTF-8 path (see FdiPath).
FNOPEN(Open);
FNREAD(Read);
FNWRITE(Write);
FNCLOSE(Close);
FNSEEK(Seek);

// A path as FDI carries it to Open: UTF-8, so that no character is lost.
std::string FdiPath(const std::wstring& path);

// Hands a file the extraction opened over to FDI, which writes it through Write.
INT_PTR Adopt(HANDLE file);
// Takes a file back from FDI; false when FDI has closed it already.
bool Reclaim(INT_PTR handle, HANDLE& file);

// The error of the last write that failed, for the message once FDI gives up.
DWORD LastWriteError();

} // namespace cabio
