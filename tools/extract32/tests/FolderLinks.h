// Links that a test can make on this machine, to check that what removes or writes
// files never follows one. Windows makes junctions and symbolic links; Wine 8 makes
// neither (its CreateSymbolicLink reports success and makes nothing, and it does not
// support setting a junction), but it shows the Unix symbolic links of its drives.
#pragma once

#include <string>
#include <vector>

enum class LinkKind { Junction, Symbolic, Unix };

const char* Describe(LinkKind kind);

// Makes `link` point at the existing `target`, a folder or a file, both full paths.
// False when this kind of link cannot be made here.
bool MakeLink(LinkKind kind, const std::string& link, const std::string& target);

// Removes a link that MakeLink made, never what it points to.
bool RemoveMadeLink(LinkKind kind, const std::string& link);

// Makes `link` another name of the existing file `target` (a hard link), both full paths:
// under Wine from the Unix side with /bin/ln, so that no part of Wine's own link handling
// is relied on; on Windows with CreateHardLinkA. False when it was not made.
bool MakeHardLink(const std::string& link, const std::string& target);

// The Unix path of the Windows path `path` under Wine; "" on Windows.
std::string UnixPath(const std::string& path);

// The kinds of link that MakeLink makes on this machine, found out once by trying.
const std::vector<LinkKind>& LinkKindsMadeHere();
