// Downloading a newer cabinet into the cabinet folder, against the local test server:
// download servers 1 and 2 are its paths /download1 and /download2.
#include "TestServer.h"
#include "UpdateTestSupport.h"
#include "modUpdate.h"
#include "modUpdateCabinetRecord.h"

namespace {

const std::string kPath1 = "/download1/downloads/cabs/librerias.cab";
const std::string kPath2 = "/download2/downloads/cabs/librerias.cab";
const std::vector<std::string> kThreeCabinets{"101.cab", "102.cab", "103.cab"};

class DownloadCabinetTest : public UpdateTest {
  protected:
    DownloadCabinetTest() { WriteCabinets(); }
    // The cabinets written anew, into a cabinet folder made anew.
    void WriteCabinets() {
        modUpdate::WriteCabinetResources();
        folder = modUpdate::CabinetFolder();
    }

    void PointAt(std::string serverOne, std::string serverTwo) {
        settings.DownloadServers = {std::move(serverOne), std::move(serverTwo)};
    }
    std::string Cabinet(const std::string& file) { return ReadBytes(folder + file); }

    std::string folder;
};

TEST_F(DownloadCabinetTest, AVerifiedDownloadReplacesTheBuiltInCabinet) {
    TestServer server({{kPath1, Answer::Body(TestCabinet("newer-publisher.cab"))}});
    PointAt(server.Address("/download1"), server.Address("/download2"));
    modUpdate::DownloadCabinet("librerias.cab", "102.cab");
    EXPECT_EQ(Cabinet("102.cab"), TestCabinet("newer-publisher.cab"));
    EXPECT_EQ(Cabinet("101.cab"), BuiltInCabinet("101.cab"));
    EXPECT_EQ(FileNames(folder), kThreeCabinets);
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET " + kPath1});
}

TEST_F(DownloadCabinetTest, ServerTwoServesWhenServerOneFails) {
    TestServer server({{kPath2, Answer::Body(TestCabinet("newer-publisher.cab"))}});
    PointAt(server.RefusingAddress("/download1"), server.Address("/download2"));
    modUpdate::DownloadCabinet("librerias.cab", "102.cab");
    EXPECT_EQ(Cabinet("102.cab"), TestCabinet("newer-publisher.cab"));
    EXPECT_EQ(FileNames(folder), kThreeCabinets);
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET " + kPath2});
}

TEST_F(DownloadCabinetTest, BothServersFailingLeaveTheBuiltInCabinetAndNothingElse) {
    TestServer server({});
    PointAt(server.RefusingAddress("/download1"), server.RefusingAddress("/download2"));
    modUpdate::DownloadCabinet("librerias.cab", "102.cab");
    EXPECT_EQ(Cabinet("102.cab"), BuiltInCabinet("102.cab"));
    EXPECT_EQ(FileNames(folder), kThreeCabinets);
}

TEST_F(DownloadCabinetTest, ACabinetWithoutTheTrustedSignatureIsRefused) {
    const std::pair<const char*, Answer> cases[] = {
        {"unsigned", Answer::Body(TestCabinet("newer.cab"))},
        {"another publisher", Answer::Body(TestCabinet("newer-other.cab"))},
        {"self-signed", Answer::Body(TestCabinet("newer-self.cab"))},
        {"one byte changed", Answer::Body(WithContentByteChanged(TestCabinet("newer-publisher.cab")))},
        // Saved by the platform as a successful download: server 2 is not asked.
        {"an HTML error page", Answer::ErrorPage(404)},
    };
    for (const auto& [what, answer] : cases) {
        TestServer server({{kPath1, answer}, {kPath2, Answer::Body(TestCabinet("newer-publisher.cab"))}});
        PointAt(server.Address("/download1"), server.Address("/download2"));
        modUpdate::DownloadCabinet("librerias.cab", "102.cab");
        EXPECT_EQ(Cabinet("102.cab"), BuiltInCabinet("102.cab")) << what;
        EXPECT_EQ(FileNames(folder), kThreeCabinets) << what;
        EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET " + kPath1}) << what;
    }
}

TEST_F(DownloadCabinetTest, TakesNothingFromTheCacheOrFromAnEarlierRun) {
    TestServer server({{kPath1, Answer::Body(TestCabinet("newer-publisher.cab"))}});
    PointAt(server.Address("/download1"), server.RefusingAddress("/download2"));
    modUpdate::DownloadCabinet("librerias.cab", "102.cab");
    WriteCabinets();
    // A verified file left where downloads go must not stand in for a failed one.
    WriteBytes(folder + modUpdate::DownloadFileName("102.cab"), TestCabinet("newer-publisher.cab"));
    settings.DownloadServers[0] = server.RefusingAddress("/download1");
    modUpdate::DownloadCabinet("librerias.cab", "102.cab");
    EXPECT_EQ(Cabinet("102.cab"), BuiltInCabinet("102.cab"));
    EXPECT_EQ(FileNames(folder), kThreeCabinets);
    // The same address again reaches the server, its cache entry removed.
    settings.DownloadServers[0] = server.Address("/download1");
    modUpdate::DownloadCabinet("librerias.cab", "102.cab");
    EXPECT_EQ(Cabinet("102.cab"), TestCabinet("newer-publisher.cab"));
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"GET " + kPath1, "GET " + kPath1}));
}

TEST_F(DownloadCabinetTest, TheBytesVerifiedAreRecordedForTheInstallation) {
    TestServer server({{kPath1, Answer::Body(TestCabinet("newer-publisher.cab"))}});
    PointAt(server.Address("/download1"), server.RefusingAddress("/download2"));
    modUpdate::DownloadCabinet("librerias.cab", "102.cab");
    EXPECT_TRUE(modUpdate::OpenRecordedCabinet(folder + "102.cab", "102.cab"));
    // The built-in cabinet's bytes no longer count for it.
    WriteBytes(folder + "102.cab", BuiltInCabinet("102.cab"));
    EXPECT_FALSE(modUpdate::OpenRecordedCabinet(folder + "102.cab", "102.cab"));
}

TEST_F(DownloadCabinetTest, ARefusedDownloadLeavesTheBuiltInCabinetRecorded) {
    TestServer server({{kPath1, Answer::Body(TestCabinet("newer-other.cab"))}});
    PointAt(server.Address("/download1"), server.RefusingAddress("/download2"));
    modUpdate::DownloadCabinet("librerias.cab", "102.cab");
    EXPECT_TRUE(modUpdate::OpenRecordedCabinet(folder + "102.cab", "102.cab"));
}

TEST_F(DownloadCabinetTest, ADownloadLargerThanTheBoundIsBrokenOffAndLeavesNothing) {
    const std::string cabinet = TestCabinet("newer-publisher.cab");
    const std::pair<unsigned long long, bool> cases[] = {{cabinet.size(), true}, {cabinet.size() - 1, false}};
    for (const auto& [bound, kept] : cases) {
        WriteCabinets();
        TestServer server({{kPath1, Answer::Body(cabinet)}, {kPath2, Answer::Body(cabinet)}});
        PointAt(server.Address("/download1"), server.Address("/download2"));
        settings.DownloadMaxBytes = bound;
        modUpdate::DownloadCabinet("librerias.cab", "102.cab");
        EXPECT_TRUE(Cabinet("102.cab") == (kept ? cabinet : BuiltInCabinet("102.cab"))) << bound;
        EXPECT_EQ(FileNames(folder), kThreeCabinets) << bound;
        const std::vector<std::string> asked =
            kept ? std::vector<std::string>{"GET " + kPath1}
                 : std::vector<std::string>{"GET " + kPath1, "GET " + kPath2};
        EXPECT_EQ(server.Requests(), asked) << bound;
    }
}

TEST_F(DownloadCabinetTest, ADownloadPastItsTimeOutIsGivenUpAndServerTwoAsked) {
    TestServer server(
        {{kPath1, Answer::Silent()}, {kPath2, Answer::Body(TestCabinet("newer-publisher.cab"))}});
    PointAt(server.Address("/download1"), server.Address("/download2"));
    settings.DownloadTimeoutMs = 2000;
    modUpdate::DownloadCabinet("librerias.cab", "102.cab");
    EXPECT_TRUE(Cabinet("102.cab") == TestCabinet("newer-publisher.cab"));
    EXPECT_EQ(FileNames(folder), kThreeCabinets);
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"GET " + kPath1, "GET " + kPath2}));
}

} // namespace
