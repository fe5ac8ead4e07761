// Service creation of modSystem.
#include "modSystem.h"

#include "platform/Win32Handles.h"

namespace modSystem {

void InstallService(const std::string& ServiceName, const std::string& BinaryPath) {
    // The platform's results are not acted on: a name that is taken fails the
    // creation, and so the existing service is neither changed nor started.
    UniqueServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
    std::string quotedPath = "\"" + BinaryPath + "\"";
    UniqueServiceHandle service(CreateServiceA(manager.get(), ServiceName.c_str(), ServiceName.c_str(),
                                               SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                               SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, quotedPath.c_str(),
                                               nullptr, nullptr, nullptr, nullptr, nullptr));
    StartServiceA(service.get(), 0, nullptr);
}

} // namespace modSystem
