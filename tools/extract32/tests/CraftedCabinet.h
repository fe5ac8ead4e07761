// Cabinets written byte by byte, for stored names that no cabinet maker writes
// (gcab drops "..", roots and drives). The layout, all values little-endian:
//
//   CFHEADER  "MSCF", 0, cbCabinet, 0, coffFiles, 0, minor 3, major 1,
//             cFolders, cFiles, flags 0, setID, iCabinet 0        36 bytes
//   CFFOLDER  coffCabStart, cCFData, typeCompress 0 (stored)       8 bytes
//   CFFILE    cbFile, uoffFolderStart, iFolder 0, date, time,
//             attribs, name NUL                                    16 bytes + name
//   CFDATA    csum 0 (not checked), cbData, cbUncomp, bytes        8 bytes + data
//
// One folder holds every file; its data is cut into blocks of at most 32 KiB.
#pragma once

#include <string>
#include <vector>

struct CraftedEntry {
    std::string name; // stored as given, in the ANSI code page unless utf8Name
    std::string content;
    bool utf8Name = false; // the name is UTF-8 (attribute _A_NAME_IS_UTF)
};

std::string CraftCabinet(const std::vector<CraftedEntry>& entries);
