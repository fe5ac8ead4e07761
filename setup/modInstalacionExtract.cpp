// The installation step's cabinet extraction, through the extraction tool it writes into
// the system folder.
#include "modInstalacion.h"

#include "modDeclarate.h"
#include "modSystem.h"
#include "platform/SetupError.h"

namespace modInstalacion {

void ExtractCabinet(const std::string& Folder, const std::string& CabName) {
    try {
        std::string destination = Folder;
        if (!destination.empty() && destination.back() == '\\') destination.pop_back();
        const std::string command = "\"" + modSystem::SystemDirectory() + "extract32.exe\" /Y \"" + Folder +
                                    CabName + "\" /L \"" + destination + "\" *.*";
        modSystem::ShellWait(command);
    } catch (const SetupError& e) {
        modDeclarate::ShowError("Extract file :" + Folder + "\\" + CabName, e.Number(), e.Description());
    }
}

} // namespace modInstalacion
