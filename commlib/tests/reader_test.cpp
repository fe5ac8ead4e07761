// The reader thread's coordination with the exchange: pausing at safe points
// on a transport without VARNEL_TERMINALREAD, and the replacement of a reader
// stuck in VARNEL_READ.
#include "sim_terminal.h"
#include "transport_files.h"

#include "packet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace qvtest;

namespace {

constexpr uint16_t kCommand = 77;

void* OpenOn(const std::string& file, Terminal& t, EventLog& log) {
    return QELVAN_INIT(file.c_str(), t.handle(), 0, 0, EventLog::Callback, log.context(), 0, 1000);
}

bool WaitForStalledRead(Terminal& t) {
    for (int i = 0; i < 400; ++i) {
        if (simterm_counters(t.get()).stalledReads > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TEST(Reader, WithoutTerminalReadAReplyToTheLastRequestIsJudgedAfterTheSend) {
    Terminal t;
    EventLog log;
    Session s(OpenOn(VariantFile("noterminalread"), t, log));
    ASSERT_TRUE(s);
    // The reader sits in VARNEL_READ when each request goes out; the stale reply
    // reaches it while VARNEL_SEND has not yet returned, so before the exchange
    // has advanced its number.
    t.OnCommand(kCommand, [](Terminal& term, const WirePacket& p) {
        term.Answer(p, 2000, 1, 0, -1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        term.Answer(p, 2000, 2, 20);
    });
    for (int i = 0; i < 10; ++i) {
        uint16_t word = kCommand;
        ASSERT_EQ(QELVAN_SENDCMD(s.get(), &word, nullptr, 0, 0, 1000), 2) << "round " << i;
        ASSERT_EQ(word, 2000);
    }
    EXPECT_EQ(simterm_counters(t.get()).terminalReads, 0);
}

TEST(Reader, WithoutTerminalReadEventsFlowAndCloseEnds) {
    Terminal t;
    EventLog log;
    Session s(OpenOn(VariantFile("noterminalread"), t, log));
    ASSERT_TRUE(s);
    for (uint16_t n = 1; n <= 5; ++n) simterm_queue_event(t.get(), n, uint16_t(61000 + n), nullptr, 0, 0);
    uint16_t word = kCommand;
    EXPECT_EQ(QELVAN_SENDCMD(s.get(), &word, nullptr, 0, 0, 1000), 0);
    EXPECT_TRUE(log.WaitFor(5));
    s.Close();
    EXPECT_EQ(t.Received(2000).size(), 5u);
}

TEST(Reader, StuckReaderIsReplacedAndItsLateReadChangesNothing) {
    Terminal t;
    simterm_set_session_id(t.get(), 5);
    EventLog log;
    Session s(OpenThreaded(t, log));
    ASSERT_TRUE(s);
    uint8_t event[8];
    qelvan::BuildPacket(event, sizeof event, 500, 3, 62001, nullptr, 0);
    simterm_stall_next_read(t.get(), 6500, event, sizeof event);
    ASSERT_TRUE(WaitForStalledRead(t)) << "the reader enters the stalled read";

    uint16_t word = kCommand;
    EXPECT_EQ(QELVAN_SENDCMD(s.get(), &word, nullptr, 0, 0, 0), 0) << "a new reader takes the reply";
    EXPECT_EQ(word, 2000);
    simterm_queue_event(t.get(), 4, 62002, nullptr, 0, 0);
    EXPECT_TRUE(log.WaitFor(1)) << "the new reader delivers events";

    s.Close(); // waits for the stuck read to return before the transport goes
    auto events = log.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, 4) << "the replaced reader delivers nothing";
    for (const auto& ack : t.Received(2000)) EXPECT_NE(ack.replyNumber, 62001) << "nor acknowledges";
    EXPECT_EQ(simterm_counters(t.get()).closes, 1);
}
