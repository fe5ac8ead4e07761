// Embedded resources: reading them, writing one to a file, and the installation
// description.
#pragma once

#include "modDeclarate.h"

#include <string>
#include <string_view>

namespace modResources {

// The bytes of the program's resource `name` of type `type`, both looked up by name.
// Throws SetupError when there is none.
std::string_view ReadResource(const std::string& type, const std::string& name);

// Writes the resource to FileName, replacing any file there. False after a reported
// failure.
bool SaveResource(const std::string& ResName, const std::string& ResType, const std::string& FileName);

// Reads the description CONFIGURACION into SetupConfig and sets AppTitle. False,
// without a report, when it cannot be read or parsed.
bool LoadConfiguration();

// Applies the description's lines to `config`, in order. Throws SetupError at the
// first bad line; the lines before it stay applied.
void ParseConfiguration(std::string_view bytes, SetupConfigRecord& config);

} // namespace modResources
