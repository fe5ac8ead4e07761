// The installation step's cabinet extraction, through the extraction tool it writes into
// the system folder.
#include "modInstalacion.h"

#include "modDeclarate.h"
#include "modSystem.h"
#include "platform/SetupError.h"

namespace modInstalacion {

void ExtractCabinet(const std::string& Folder, const std::string& CabName) {
    ExtractCabinetTo(Folder, CabName, Folder);
}

void ExtractCabinetTo(const std::string& Folder, const std::string& CabName, const std::string& Destination) {
    try {
        const std::string tool = modSystem::SystemDirectory() + "extract32.exe";
        const bool slash = !Destination.empty() && Destination.back() == '\\';
        const size_t kept = slash ? Destination.size() - 1 : Destination.size();
        std::string command;
        command.append("\"").append(tool).append("\" /Y \"").append(Folder).append(CabName);
        command.append("\" /L \"").append(Destination, 0, kept).append("\" *.*");
        modSystem::ShellWait(command);
    } catch (const SetupError& e) {
        modDeclarate::ShowError("Extract file :" + Folder + "\\" + CabName, e.Number(), e.Description());
    }
}

} // namespace modInstalacion
