// QELVAN_SENDCMD's retry rules, counted on the wire, and its bad input.
#include "sim_terminal.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qvtest;

namespace {

struct Case {
    const char* what;
    uint16_t command;
    std::vector<SimReply> script;
    int32_t capacity, timeoutMs;
    size_t requests;
    uint16_t word;
    int32_t result;
};

} // namespace

TEST(SendCommand, RetryRules) {
    const Case cases[] = {
        {"done", 50, {Reply(2000, 3)}, 0, 100, 1, 2000, 3},
        {"second form without a buffer is done", 50, {Reply(2004, 3)}, 0, 100, 1, 2000, 3},
        {"second form with a buffer is tried again", 50, {Reply(2004, 3), Reply(2004, 4)}, 4, 100, 2, 2004, 4},
        {"second form, then done", 50, {Reply(2004, 3), Reply(2000, 4)}, 4, 100, 2, 2000, 4},
        {"failure is final", 50, {Reply(2001, 3)}, 4, 100, 1, 2001, 3},
        {"unknown command is final", 50, {Reply(0xFFFF, 0)}, 0, 100, 1, 0xFFFF, 0},
        {"no reply: two tries of two attempts", 50, {Silence(), Silence(), Silence(), Silence()}, 0, 10, 4,
         0xFFFE, -2},
        {"no reply in the first try only", 50, {Silence(), Silence(), Reply(2000, 9)}, 0, 10, 3, 2000, 9},
        {"time-out 0: one try, one attempt", 50, {Silence()}, 4, 0, 1, 0xFFFE, -2},
        {"sent once: 16", 16, {Reply(2004, 1)}, 4, 100, 1, 2004, 1},
        {"sent once: 17", 17, {Silence(), Silence()}, 0, 10, 2, 0xFFFE, -2},
        {"sent once: 1007", 1007, {Reply(2004, 1)}, 4, 100, 1, 2004, 1},
        {"connect is not tried again", 1000, {Silence(), Silence()}, 0, 10, 2, 0xFFFE, -2},
        {"disconnect is always reported done", 1001, {Silence()}, 0, 10, 1, 2000, -2},
        {"disconnect refused is reported done", 1001, {Reply(2001, 5)}, 0, 10, 1, 2000, 5},
    };
    for (const Case& c : cases) {
        Terminal t;
        Session s(OpenPolling(t));
        ASSERT_TRUE(s);
        const size_t earlier = t.Received(c.command).size();
        t.Script(c.command, c.script);
        uint8_t reply[4] = {};
        uint16_t word = c.command;
        EXPECT_EQ(QELVAN_SENDCMD(s.get(), &word, c.capacity ? reply : nullptr, c.capacity, 0, c.timeoutMs), c.result)
            << c.what;
        EXPECT_EQ(word, c.word) << c.what;
        EXPECT_EQ(t.Received(c.command).size() - earlier, c.requests) << c.what;
    }
}

TEST(SendCommand, RequestTooLargeCostsTwoTriesAndSendsNothing) {
    Terminal t;
    Session s(OpenPolling(t));
    std::vector<uint8_t> data(70000);
    uint16_t word = 50;
    EXPECT_EQ(QELVAN_SENDCMD(s.get(), &word, data.data(), 0, int32_t(data.size()), 100), 0);
    EXPECT_EQ(word, 0xFFFD);
    EXPECT_TRUE(t.Received(50).empty());
}

TEST(SendCommand, SecondFormWithANullBufferCountsAsNoBuffer) {
    Terminal t;
    Session s(OpenPolling(t));
    t.Script(50, {Reply(2004, 1)});
    uint16_t word = 50;
    QELVAN_SENDCMD(s.get(), &word, nullptr, 16, 0, 100);
    EXPECT_EQ(word, 2000);
    EXPECT_EQ(t.Received(50).size(), 1u);
}

TEST(SendCommand, NullHandleOrCommandWordFailsWithoutSending) {
    uint16_t word = 50;
    EXPECT_EQ(QELVAN_SENDCMD(nullptr, &word, nullptr, 0, 0, 100), -2);
    EXPECT_EQ(word, 0xFFFE);
    Terminal t;
    Session s(OpenPolling(t));
    const size_t sent = t.Received().size();
    EXPECT_EQ(QELVAN_SENDCMD(s.get(), nullptr, nullptr, 0, 0, 100), -2);
    EXPECT_EQ(t.Received().size(), sent);
}

TEST(SendCommand, RequestCarriesSessionIdNumberAndData) {
    Terminal t;
    simterm_set_session_id(t.get(), 0xBEEF);
    EventLog log;
    Session s(OpenThreaded(t, log));
    uint8_t data[6] = {9, 8, 7, 6, 5, 4};
    uint16_t word = 0x4321;
    EXPECT_EQ(QELVAN_SENDCMD(s.get(), &word, data, 6, 6, 1000), 0);
    EXPECT_EQ(word, 2000);
    auto p = t.Received(0x4321).at(0);
    EXPECT_EQ(p.sessionId, 0xBEEF);
    EXPECT_EQ(p.replyNumber, 1);
    EXPECT_TRUE(p.checksumOk);
    EXPECT_EQ(p.data, std::vector<uint8_t>(data, data + 6));
    word = 0x4321;
    QELVAN_SENDCMD(s.get(), &word, data, 0, 0, 1000);
    EXPECT_EQ(t.Received(0x4321).at(1).replyNumber, 2) << "each exchange advances the number once";
}
