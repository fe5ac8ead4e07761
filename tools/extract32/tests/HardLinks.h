// A second name for a file, as another program of the user could give it. Under Wine
// the name is made from the Unix side with /bin/ln, so that the test relies on no part
// of Wine's own link handling; on Windows with CreateHardLinkA.
#pragma once

#include <string>

// Makes `link` another name of the existing file `target`, both full paths. False when
// it was not made.
bool MakeHardLink(const std::string& link, const std::string& target);
