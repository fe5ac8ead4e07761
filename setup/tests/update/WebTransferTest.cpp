// WebTransfer::OpenURL against the local test server.
#include "TestServer.h"
#include "UpdateSettings.h"
#include "platform/SetupError.h"
#include "platform/WebTransfer.h"

#include <gtest/gtest.h>

namespace {

class OpenUrlTest : public ::testing::Test {
  protected:
    TestServer server{{
        {"/stamps", Answer::Body("201601011200002016010112000020160101120000")},
        {"/created", Answer::Body("made", 201)},
        {"/empty", Answer::Body("")},
        {"/missing", Answer::ErrorPage(404)},
        {"/failing", Answer::ErrorPage(500)},
        {"/moved", Answer::Body("elsewhere", 302)},
        {"/silent", Answer::Silent()},
        {"/longest", Answer::Body(std::string(WebTransfer::kMaxReplyBytes, '7'))},
        {"/too-long", Answer::Body(std::string(WebTransfer::kMaxReplyBytes + 1, '7'))},
    }};
    WebTransfer transfer{BuildUpdateSettings().QueryTimeoutMs};
};

TEST_F(OpenUrlTest, GivesTheBodyOfEverySuccessfulAnswer) {
    const std::pair<const char*, const char*> cases[] = {
        {"/stamps", "201601011200002016010112000020160101120000"},
        {"/created", "made"},
        {"/empty", ""},
    };
    for (const auto& [path, body] : cases)
        EXPECT_EQ(transfer.OpenURL(server.Address(path)), body) << path;
}

TEST_F(OpenUrlTest, GivesNothingForAnyOtherStatus) {
    for (const char* path : {"/missing", "/failing", "/moved"}) {
        EXPECT_EQ(transfer.OpenURL(server.Address(path)), "") << path;
        EXPECT_EQ(server.Requests().back(), std::string("GET ") + path);
    }
}

TEST_F(OpenUrlTest, GivesNothingForABodyLongerThanTheBound) {
    EXPECT_EQ(transfer.OpenURL(server.Address("/longest")), std::string(WebTransfer::kMaxReplyBytes, '7'));
    EXPECT_EQ(transfer.OpenURL(server.Address("/too-long")), "");
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"GET /longest", "GET /too-long"}));
}

TEST_F(OpenUrlTest, GivesNothingWhenTheServerRefusesTheConnection) {
    EXPECT_EQ(transfer.OpenURL(server.RefusingAddress("/stamps")), "");
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(OpenUrlTest, GivesUpOnASilentServerAtItsTimeOut) {
    WebTransfer impatient(2000);
    EXPECT_EQ(impatient.OpenURL(server.Address("/silent")), "");
    // The server still holds the connection: the time-out ended the query, not the server.
    EXPECT_FALSE(server.Ended());
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET /silent"});
}

TEST_F(OpenUrlTest, AsksTheServerEachTimeWithoutCache) {
    transfer.OpenURL(server.Address("/stamps"));
    EXPECT_EQ(transfer.OpenURL(server.Address("/stamps")), "201601011200002016010112000020160101120000");
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"GET /stamps", "GET /stamps"}));
}

TEST(OpenUrl, RaisesAnErrorForWhatIsNoHttpAddress) {
    WebTransfer transfer(BuildUpdateSettings().QueryTimeoutMs);
    for (const char* url : {"", "update server", "127.0.0.1/serial/check_update.php?p=X", "ftp://127.0.0.1/x",
                            "file:///C:/windows/win.ini", "http://"})
        EXPECT_THROW(transfer.OpenURL(url), SetupError) << url;
}

} // namespace
