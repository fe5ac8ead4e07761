// Asking the update servers in order, against the local test server: the three
// servers are its paths /update1 to /update3.
#include "TestServer.h"
#include "UpdateTestSupport.h"
#include "modUpdate.h"
#include "platform/SetupError.h"

namespace {

const std::string kReply = "201701011200002017010112000020170101120000";
// WinINet sends the product's blank escaped; the step itself appends it unchanged.
const std::string kQuery1 = "/update1/serial/check_update.php?p=Custovel%20.NET";
const std::string kQuery2 = "/update2/check_update.php?p=Custovel%20.NET";
const std::string kQuery3 = "/update3/serial/check_update.php?p=Custovel%20.NET";

class AskUpdateServersTest : public UpdateTest {
  protected:
    void PointAt(const TestServer& server) {
        settings.UpdateServers = {server.Address("/update1"), server.Address("/update2"),
                                  server.Address("/update3")};
    }
};

TEST_F(AskUpdateServersTest, StopsAtTheFirstValidReply) {
    TestServer server({{kQuery1, Answer::Body(kReply)}, {kQuery2, Answer::Body(kReply)}});
    PointAt(server);
    EXPECT_EQ(modUpdate::AskUpdateServers("Custovel .NET"), kReply);
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET " + kQuery1});
}

TEST_F(AskUpdateServersTest, AsksTheNextServerAfterAnInvalidReply) {
    TestServer server({{kQuery1, Answer::Body("")},
                       {kQuery2, Answer::Body("20170101120000 20170101120000 20170101120000")},
                       {kQuery3, Answer::Body(kReply)}});
    PointAt(server);
    EXPECT_EQ(modUpdate::AskUpdateServers("Custovel .NET"), kReply);
    EXPECT_EQ(server.Requests(),
              (std::vector<std::string>{"GET " + kQuery1, "GET " + kQuery2, "GET " + kQuery3}));
}

TEST_F(AskUpdateServersTest, GivesNoReplyWhenNoServerAnswersValidly) {
    // Server 1 answers 404, server 2 refuses the connection, server 3 stays silent.
    TestServer server({{kQuery1, Answer::ErrorPage(404)}, {kQuery3, Answer::Silent()}});
    PointAt(server);
    settings.UpdateServers[1] = server.RefusingAddress("/update2");
    EXPECT_EQ(modUpdate::AskUpdateServers("Custovel .NET"), std::nullopt);
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"GET " + kQuery1, "GET " + kQuery3}));
}

TEST_F(AskUpdateServersTest, AQueryErrorAtServerOneEndsTheAsking) {
    TestServer server({{kQuery2, Answer::Body(kReply)}, {kQuery3, Answer::Body(kReply)}});
    PointAt(server);
    settings.UpdateServers[0] = "update server one";
    EXPECT_THROW(modUpdate::AskUpdateServers("Custovel .NET"), SetupError);
    EXPECT_TRUE(server.Requests().empty());
}

} // namespace
