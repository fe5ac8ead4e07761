// The installation step's working folder for the library cabinets, made anew each time.
#include "modInstalacion.h"

#include "modSystem.h"
#include "platform/PrivateFolder.h"
#include "platform/SetupError.h"

namespace modInstalacion {

UniqueHandle MakeWorkFolder(const std::string& folder) {
    const std::string path =
        !folder.empty() && folder.back() == '\\' ? folder.substr(0, folder.size() - 1) : folder;
    modSystem::RemoveDirectory(path, true);
    try {
        // Fails when anything stands there still: a folder that was not made here is not used.
        return privatefolder::Create(path);
    } catch (const SetupError&) {
        return {};
    }
}

} // namespace modInstalacion
