// The installation with the update step at work: the test build's update servers (the test
// server on its fixed port) offer a newer 102.cab.
#include "support/InstallRun.h"
#include "support/Machine.h"

#include "TestServer.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

// The update servers of the test build's settings offer a newer 102.cab: the installed
// files of that cabinet are the download's when its signature holds, the built-in ones when
// not. The download cabinet holds one file, Update.txt, which the built-in one lacks.
class UpdatedInstallRun : public InstallRun {
  protected:
    void InstallOffering(const std::string& cabinet) {
        const std::string reply = "20160524134210" "20301231235959" "20161014180021"; // only 102 newer
        TestServer server({{"/update1/serial/check_update.php?p=Custovel%20.NET", Answer::Body(reply)},
                           {"/download1/downloads/cabs/librerias.cab", Answer::Body(cabinet)}},
                          QV_UPDATE_TEST_PORT);
        InstallWithDefaults(true, TestSettingsInstallerPath());
        requests = server.Requests();
    }
    std::vector<std::string> requests;
};

TEST_F(UpdatedInstallRun, AVerifiedNewerCabinetIsTheOneInstalled) {
    InstallOffering(TestCabinet("newer-publisher.cab"));
    EXPECT_EQ(requests, (std::vector<std::string>{"GET /update1/serial/check_update.php?p=Custovel%20.NET",
                                                  "GET /download1/downloads/cabs/librerias.cab"}));
    EXPECT_TRUE(FileExists(SystemFolder() + "Update.txt"));
    EXPECT_FALSE(FileExists(SystemFolder() + "QvRuntime.dll")) << "the built-in 102.cab was installed";
    EXPECT_TRUE(FileExists(SystemFolder() + "qelvanlink.dll")); // 101.cab stays the built-in one
}

TEST_F(UpdatedInstallRun, ATamperedDownloadLeavesTheBuiltInCabinetInstalled) {
    InstallOffering(WithContentByteChanged(TestCabinet("newer-publisher.cab")));
    EXPECT_FALSE(FileExists(SystemFolder() + "Update.txt"));
    EXPECT_TRUE(FileExists(SystemFolder() + "QvRuntime.dll"));
    EXPECT_EQ(ControlMarks("QvRuntime.dll"), "UR");
}

} // namespace
