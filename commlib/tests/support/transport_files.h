// Where the transports built for the tests lie: beside the test program.
#pragma once

#include <string>

namespace qvtest {

std::string ProgramDirectory();
std::string SimTermFile();                     // the full simulated terminal
std::string VariantFile(const std::string& variant); // "noname", "noterminalread", "nosend", ...
std::string LibraryFile();                     // the built qelvanlink shared library

} // namespace qvtest
