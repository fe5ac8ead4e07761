// The update step's plain rules: query addresses, the reply test, the stamps and
// which cabinets are newer.
#include "modUpdate.h"
#include "platform/SetupError.h"

#include <gtest/gtest.h>

namespace {

using modUpdate::Stamps;

TEST(UpdateQueryUrls, AskTheThreeServersInTheirOrderWithTheProductUnchanged) {
    UpdateSettings settings;
    settings.UpdateServers = {"http://one.example:8080", "http://two.example", "http://10.0.0.3/base"};
    EXPECT_EQ(modUpdate::UpdateQueryUrls(settings, "Custovel .NET"),
              (std::array<std::string, 3>{"http://one.example:8080/serial/check_update.php?p=Custovel .NET",
                                          "http://two.example/check_update.php?p=Custovel .NET",
                                          "http://10.0.0.3/base/serial/check_update.php?p=Custovel .NET"}));
}

TEST(DownloadAddresses, FollowTheServerWithTheCabinetPath) {
    EXPECT_EQ(modUpdate::DownloadUrl("http://dl.example", "librerias.cab"),
              "http://dl.example/downloads/cabs/librerias.cab");
    EXPECT_EQ(modUpdate::DownloadFileName("102.cab"), "102.cab.download");
}

TEST(IsValidReply, TakesDigitsOnly) {
    const std::pair<const char*, bool> cases[] = {
        {"201601011200002016010112000020160101120000", true},
        {"7", true},
        {"0000000000000000000000000000000000000000000000000000", true},
        {"", false},
        {" 2016010112000020160101120000", false},
        {"201601011200002016010112000020160101120000\r\n", false},
        {"-20160101120000", false},
        {"+20160101120000", false},
        {"2016010112000.5", false},
        {"1e14", false},
        {"&H10", false},
        {"<html>404</html>", false},
    };
    for (const auto& [reply, valid] : cases)
        EXPECT_EQ(modUpdate::IsValidReply(reply), valid) << reply;
}

TEST(ReplyStamps, TakeTheFirstTwoPiecesOfFourteenAndTheLastFourteen) {
    const std::pair<std::string, Stamps> cases[] = {
        {"201601011200002016010212000020160103120000", {20160101120000, 20160102120000, 20160103120000}},
        // Longer than 42: cabinet 3 from the last 14 characters, not characters 29 to 42.
        {"20160101120000201601021200002016010312000099999", {20160101120000, 20160102120000, 10312000099999}},
        // Between 15 and 28: the second piece is shorter, the last overlaps the first two.
        {"201601011200001234567", {20160101120000, 1234567, 11200001234567}},
        {"123456789012345", {12345678901234, 5, 23456789012345}},
    };
    for (const auto& [reply, stamps] : cases)
        EXPECT_EQ(modUpdate::ReplyStamps(reply), stamps) << reply;
}

TEST(ReplyStamps, FailWithATypeMismatchForAPieceThatIsNoNumber) {
    // Shorter than 15 characters, the second piece is empty.
    for (const char* reply : {"20160101120000", "2016", "", "201601011200002016010x120000"}) {
        try {
            modUpdate::ReplyStamps(reply);
            ADD_FAILURE() << reply;
        } catch (const SetupError& e) {
            EXPECT_EQ(e.Number(), 13) << reply;
        }
    }
}

TEST(ReplyStamps, AreExactForFourteenDigits) {
    EXPECT_EQ(modUpdate::ReplyStamps("999912312359599999123123595999991231235959")[2], 99991231235959.0);
}

TEST(NewerCabinets, AreThoseWhoseInstalledStampIsSmaller) {
    SetupConfigRecord config;
    config.VersionCab1 = 20160524134210;
    config.VersionCab2 = 20111102091737;
    config.VersionCab3 = 20161014180021;
    const std::pair<Stamps, std::array<bool, 3>> cases[] = {
        {{20160524134210, 20111102091737, 20161014180021}, {false, false, false}},
        {{20160524134210, 20111102091738, 20161014180021}, {false, true, false}},
        {{20170101000000, 20111102091737, 20161014180022}, {true, false, true}},
        {{20160524134209, 20000101000000, 0}, {false, false, false}},
    };
    for (const auto& [remote, newer] : cases)
        EXPECT_EQ(modUpdate::NewerCabinets(config, remote), newer);
}

} // namespace
