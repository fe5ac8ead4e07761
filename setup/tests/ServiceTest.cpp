// Runs in a throw-away Wine prefix: it creates and starts real services.
#include "platform/FileSystem.h"
#include "TestSupport.h"
#include "platform/Win32Handles.h"
#include "modSystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ServiceState {
    DWORD state = 0;
    DWORD startType = 0;
    DWORD serviceType = 0;
    DWORD errorControl = 0;
    std::string binaryPath;
    std::string displayName;
    std::string account;
};

bool Query(const std::string& name, ServiceState& out) {
    UniqueServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    UniqueServiceHandle service(
        OpenServiceA(manager.get(), name.c_str(), SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG));
    if (!service) return false;
    SERVICE_STATUS status;
    if (!QueryServiceStatus(service.get(), &status)) return false;
    out.state = status.dwCurrentState;
    DWORD needed = 0;
    QueryServiceConfigA(service.get(), nullptr, 0, &needed);
    std::vector<char> buffer(needed);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
    if (!QueryServiceConfigA(service.get(), config, needed, &needed)) return false;
    out.startType = config->dwStartType;
    out.binaryPath = config->lpBinaryPathName;
    out.displayName = config->lpDisplayName;
    out.serviceType = config->dwServiceType;
    out.errorControl = config->dwErrorControl;
    out.account = config->lpServiceStartName ? config->lpServiceStartName : "";
    return true;
}

// Waits for the service manager to report the service running (a start is asynchronous).
DWORD SettledState(const std::string& name) {
    ServiceState s;
    for (int i = 0; i < 100 && Query(name, s) && s.state == SERVICE_START_PENDING; ++i)
        Sleep(100);
    Query(name, s);
    return s.state;
}

void Remove(const std::string& name) {
    UniqueServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    UniqueServiceHandle service(OpenServiceA(manager.get(), name.c_str(), SERVICE_ALL_ACCESS));
    SERVICE_STATUS status;
    ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
    DeleteService(service.get());
}

TEST(InstallService, CreatesAnAutoStartServiceFromAQuotedPathAndStartsIt) {
    TempFolder temp;
    std::string folder = temp / "Program With Blanks";
    fso::CreateFolder(folder);
    std::string program = folder + "\\qv_test_service.exe";
    CopyTestFile(FixturePath("qv_test_service.exe"), program);

    modSystem::InstallService("QvTestService", program);

    ServiceState s;
    ASSERT_TRUE(Query("QvTestService", s));
    EXPECT_EQ(s.binaryPath, "\"" + program + "\"");
    EXPECT_EQ(s.displayName, "QvTestService");
    EXPECT_EQ(s.startType, static_cast<DWORD>(SERVICE_AUTO_START));
    EXPECT_EQ(s.serviceType, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
    EXPECT_EQ(s.errorControl, static_cast<DWORD>(SERVICE_ERROR_NORMAL));
    EXPECT_EQ(s.account, "LocalSystem");
    EXPECT_EQ(SettledState("QvTestService"), static_cast<DWORD>(SERVICE_RUNNING));
    Remove("QvTestService");
}

TEST(InstallService, ATakenNameLeavesTheExistingServiceAsItWas) {
    TempFolder temp;
    std::string program = temp / "first.exe";
    CopyTestFile(FixturePath("qv_test_service.exe"), program);
    modSystem::InstallService("QvTakenService", program);
    ASSERT_EQ(SettledState("QvTakenService"), static_cast<DWORD>(SERVICE_RUNNING));
    {
        UniqueServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
        UniqueServiceHandle service(OpenServiceA(manager.get(), "QvTakenService", SERVICE_STOP));
        SERVICE_STATUS status;
        ASSERT_TRUE(ControlService(service.get(), SERVICE_CONTROL_STOP, &status));
    }
    for (int i = 0; i < 100; ++i) {
        ServiceState s;
        if (Query("QvTakenService", s) && s.state == SERVICE_STOPPED) break;
        Sleep(100);
    }

    modSystem::InstallService("QvTakenService", temp / "second.exe");

    ServiceState s;
    ASSERT_TRUE(Query("QvTakenService", s));
    EXPECT_EQ(s.binaryPath, "\"" + program + "\"");
    EXPECT_EQ(s.state, static_cast<DWORD>(SERVICE_STOPPED)) << "not started again";
    Remove("QvTakenService");
}

} // namespace
