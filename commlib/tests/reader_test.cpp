// The reader thread's coordination with the exchange: pausing at safe points
// on a transport without VARNEL_TERMINALREAD, and the replacement of a reader
// stuck in VARNEL_READ.
#include "sim_terminal.h"
#include "transport_files.h"

#include "bulk_session_link.h"
#include "os/os.h"
#include "packet.h"
#include "session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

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

// Waits until the reader is inside VARNEL_READ.
bool WaitUntilReading(Terminal& t) {
    for (int i = 0; i < 2000; ++i) {
        SimCounters c = simterm_counters(t.get());
        if (c.reads > c.readsReturned) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The reader's next read stalls for 6500 ms, longer than an exchange with
// time-out 0 waits for it to leave its read (5000 ms), then returns an event.
testing::AssertionResult StallReaderWithEvent(Terminal& t, uint16_t code, uint16_t number) {
    uint8_t event[8];
    qelvan::BuildPacket(event, sizeof event, 500, code, number, nullptr, 0);
    simterm_stall_next_read(t.get(), 6500, event, sizeof event);
    if (WaitForStalledRead(t)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the reader did not enter the stalled read";
}

std::vector<int32_t> EventCodes(EventLog& log) {
    std::vector<int32_t> codes;
    for (const auto& e : log.Events())
        codes.push_back(e.code);
    return codes;
}

} // namespace

// Each round starts with the reader inside a read that is not pending yet, so
// that the first VARNEL_TERMINALREAD of whatever holds or stops the reader
// passes it by. Nothing may then wait for that read to run out its 1000 ms.
TEST(Reader, InterruptThatComesBeforeTheReadIsPendingIsRepeated) {
    constexpr int32_t kPendingDelayMs = 30;
    const char* kEchoOk = "AT\r\r\nOK\r\n";
    const char* kEchoConnect = "ATD5551234\r\r\nCONNECT\r\n";
    struct Case {
        const char* what;
        std::function<void(Terminal&, EventLog&)> run;
    } cases[] = {
        {"exchanges",
         [](Terminal& t, EventLog& log) {
             Session s(OpenThreaded(t, log));
             ASSERT_TRUE(s);
             for (int i = 0; i < 16; ++i) {
                 ASSERT_TRUE(WaitUntilReading(t));
                 uint16_t word = kCommand;
                 QELVAN_SENDCMD(s.get(), &word, nullptr, 0, 0, 1000);
                 ASSERT_EQ(word, 2000) << "round " << i;
             }
         }},
        {"set-ups and closes",
         [](Terminal& t, EventLog& log) {
             for (int i = 0; i < 6; ++i) {
                 Session s(OpenThreaded(t, log));
                 ASSERT_TRUE(s) << "round " << i;
                 ASSERT_TRUE(WaitUntilReading(t));
             }
         }},
        {"uploads",
         [](Terminal& t, EventLog& log) {
             Session s(OpenThreaded(t, log));
             ASSERT_TRUE(s);
             std::vector<uint8_t> data(3000, 0x5A);
             for (int i = 0; i < 6; ++i) {
                 ASSERT_TRUE(WaitUntilReading(t));
                 ASSERT_EQ(QELVAN_SENDDATA(s.get(), data.data(), int32_t(data.size()), 1000), 1)
                     << "round " << i;
             }
         }},
        {"modem hang-up",
         [&](Terminal& t, EventLog&) {
             simterm_modem_answer(t.get(), "AT\r", kEchoOk, 0);
             simterm_modem_answer(t.get(), "ATD", kEchoConnect, 0);
             Session s(QELVAN_INITEX(SimTermFile().c_str(), t.handle(), 0, 0, nullptr, 0, 0, "5551234"));
             ASSERT_TRUE(s);
             ASSERT_TRUE(WaitUntilReading(t));
         }},
    };
    for (const Case& c : cases) {
        Terminal t;
        simterm_set_read_pending_delay(t.get(), kPendingDelayMs);
        EventLog log;
        c.run(t, log);
        EXPECT_EQ(simterm_counters(t.get()).readsOutlastingInterrupt, 0) << c.what;
    }
}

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
    for (uint16_t n = 1; n <= 5; ++n)
        simterm_queue_event(t.get(), n, uint16_t(61000 + n), nullptr, 0, 0);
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
    ASSERT_TRUE(StallReaderWithEvent(t, 3, 62001));

    uint16_t word = kCommand;
    EXPECT_EQ(QELVAN_SENDCMD(s.get(), &word, nullptr, 0, 0, 0), 0) << "a new reader takes the reply";
    EXPECT_EQ(word, 2000);
    simterm_queue_event(t.get(), 4, 62002, nullptr, 0, 0);
    EXPECT_TRUE(log.WaitFor(1)) << "the new reader delivers events";

    s.Close(); // waits for the stuck read to return before the transport goes
    auto events = log.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, 4) << "the replaced reader delivers nothing";
    for (const auto& ack : t.Received(2000))
        EXPECT_NE(ack.replyNumber, 62001) << "nor acknowledges";
    EXPECT_EQ(simterm_counters(t.get()).closes, 1);
}

// When the thread of a stuck reader's successor cannot be started, the stuck
// reader stays the session's reader: once its read returns it delivers what the
// read brought, takes the reply and reads on.
TEST(Reader, StuckReaderStaysWhenItsReplacementCannotStart) {
    Terminal t;
    EventLog log;
    Session s(OpenThreaded(t, log));
    ASSERT_TRUE(s);
    ASSERT_TRUE(StallReaderWithEvent(t, 3, 0));

    qelvan::os::RefuseThreadStarts(1);
    uint16_t word = kCommand;
    const int32_t result = QELVAN_SENDCMD(s.get(), &word, nullptr, 0, 0, 0);
    EXPECT_FALSE(qelvan::os::TakeThreadStartRefusal()) << "a successor was tried";
    EXPECT_EQ(result, 0) << "the stuck reader takes the reply once its read returns";
    EXPECT_EQ(word, 2000);
    simterm_queue_event(t.get(), 4, 0, nullptr, 0, 0);
    EXPECT_TRUE(log.WaitFor(2));
    EXPECT_EQ(EventCodes(log), (std::vector<int32_t>{3, 4}));
    word = kCommand;
    EXPECT_EQ(QELVAN_SENDCMD(s.get(), &word, nullptr, 0, 0, 1000), 0);
    EXPECT_EQ(word, 2000);
}

// The reader's read returns a packet just as a transfer interrupts it to read
// the transport itself; the packet waits at the gate while the transfer reads
// chunks of the same length into the same receive buffer. When the gate opens,
// the reader must not take the last chunk for its packet: neither as a device
// event nor as a reply (after which it would stop reading until the next
// exchange, and the later event below would not come through).
TEST(Reader, PacketHeldAtTheGateIsNotConfusedWithChunksReadMeanwhile) {
    constexpr int32_t kDataLength = 24;
    constexpr uint16_t kChunks = 3;
    constexpr uint16_t kLaterEvent = 0x77;
    const std::vector<uint8_t> data(kDataLength, 0xC5);
    struct Case {
        const char* what;
        uint16_t chunkCommand;
        bool numberedAsTheSession; // else 0, which passes the event de-duplication
    } cases[] = {
        {"chunks whose command word reads 500", 500, false},
        {"chunks that pass for a reply", 1500, true},
    };
    for (const Case& c : cases) {
        Terminal t;
        EventLog log;
        Session s(OpenThreaded(t, log));
        ASSERT_TRUE(s);
        auto* session = static_cast<qelvan::CommSession*>(s.get());
        const uint16_t number = session->replyNumber.load();
        const uint16_t chunkNumber = c.numberedAsTheSession ? number : 0;

        std::vector<uint8_t> held(qelvan::kHeaderSize + kDataLength); // a stale reply
        qelvan::BuildPacket(held.data(), held.size(), 2000, 0, uint16_t(number - 5), data.data(),
                            data.size());
        simterm_hold_next_read(t.get(), held.data(), int32_t(held.size()));
        ASSERT_TRUE(WaitForStalledRead(t)) << c.what;
        for (uint16_t i = 0; i < kChunks; ++i)
            simterm_queue_packet(t.get(), c.chunkCommand, i, chunkNumber, data.data(), kDataLength, 0);
        {
            qelvan::SessionLink link(session);
            for (uint16_t i = 0; i < kChunks; ++i)
                ASSERT_EQ(link.ReadPacket(link.recvBufferSize(), 1000), int32_t(held.size())) << c.what;
            link.RearmReader();
        }

        simterm_queue_event(t.get(), kLaterEvent, 0, nullptr, 0, 0);
        EXPECT_TRUE(log.WaitFor(1)) << c.what << ": the reader reads on";
        EXPECT_EQ(EventCodes(log), std::vector<int32_t>{kLaterEvent}) << c.what;
    }
}
