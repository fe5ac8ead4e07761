// The test build's own settings, unchanged: its servers are the test server's paths
// on the fixed port, and it trusts the publisher made at build time. Other tests of
// the step that cannot change the settings (the wizard's, the installer's) rely on it.
#include "TestServer.h"
#include "UpdateTestSupport.h"
#include "modUpdate.h"

namespace {

using TestBuildSettings = UpdateTest;

TEST_F(TestBuildSettings, ReachTheTestServerOnItsFixedPortAndTrustTheTestPublisher) {
    const std::string reply = "201701011200002017010112000020170101120000";
    TestServer server(
        {{"/update1/serial/check_update.php?p=Custovel%20.NET", Answer::Body("")},
         {"/update2/check_update.php?p=Custovel%20.NET", Answer::Body(reply)},
         {"/download1/downloads/cabs/librerias.cab", Answer::Body(TestCabinet("newer-publisher.cab"))}},
        QV_UPDATE_TEST_PORT);
    EXPECT_EQ(modUpdate::AskUpdateServers("Custovel .NET"), reply);
    modUpdate::WriteCabinetResources();
    modUpdate::DownloadCabinet("librerias.cab", "102.cab");
    EXPECT_EQ(ReadBytes(modUpdate::CabinetFolder() + "102.cab"), TestCabinet("newer-publisher.cab"));
}

} // namespace
