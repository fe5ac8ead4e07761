// ExchangeCommand against the simulated terminal, in thread and polling mode:
// attempts, numbering, the reply filter, reply data, and the reader controls.
#include "sim_terminal.h"

#include "exchange.h"
#include "packet.h"
#include "session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace qvtest;
using qelvan::CommSession;

namespace {

// An ordinary command to the exchange: unlike 1000 and 1001, it gets the full number of attempts
// in the first test below.
constexpr uint16_t kCommand = 321;

// The handle is an opaque pointer, so this cast holds only for one that the library returned for a
// session. It lets the tests read and set `replyNumber` directly.
CommSession* Raw(const Session& s) { return static_cast<CommSession*>(s.get()); }

// `word` goes both ways: it holds the command on entry and the reply code, or the exchange's own
// failure code, on return. A test that exchanges again must therefore set it anew.
int32_t Exchange(const Session& s, uint16_t* word, void* data, int32_t capacity, int32_t sendLength,
                 int32_t timeoutMs, bool keep = false, int32_t* timeouts = nullptr) {
    return qelvan::ExchangeCommand(Raw(s), word, data, capacity, sendLength, timeoutMs, keep, timeouts);
}

struct Mode {
    const char* name;
    bool threaded;
};
const Mode kModes[] = {{"thread", true}, {"polling", false}};

// The log is used in thread mode only; a polling session acknowledges events without delivering
// them.
void* Open(Terminal& t, EventLog& log, bool threaded) { return threaded ? OpenThreaded(t, log) : OpenPolling(t); }

} // namespace

// Every reply is busy (2003), so the exchange uses up its attempts. For 321 these are 2 without
// room for reply data and 4 with it; 1000 gets 2 and 1001 gets 1 despite the room, and a time-out
// of 0 leaves a single attempt.
TEST(Exchange, AttemptsPerExchangeWhenTheTerminalStaysBusy) {
    struct Case {
        uint16_t command;
        int32_t capacity, timeoutMs;
        size_t attempts;
    } cases[] = {
        {kCommand, 0, 1000, 2}, {kCommand, 8, 1000, 4}, {1000, 8, 1000, 2},
        {1001, 8, 1000, 1},     {kCommand, 8, 0, 1},
    };
    for (const Mode& mode : kModes) {
        for (const Case& c : cases) {
            Terminal t;
            EventLog log;
            Session s(Open(t, log, mode.threaded));
            ASSERT_TRUE(s);
            t.Script(c.command, std::vector<SimReply>(c.attempts, Reply(2003)));
            const uint16_t before = Raw(s)->replyNumber.load();
            const size_t earlier = t.Received(c.command).size(); // the set-up's own connect
            uint16_t word = c.command;
            uint8_t data[8] = {1, 2, 3};
            EXPECT_EQ(Exchange(s, &word, data, c.capacity, 3, c.timeoutMs), -2);
            EXPECT_EQ(word, 0xFFFE) << "a busy reply on the last attempt ends with -2";
            auto sent = t.Received(c.command);
            // Opening the session has already sent a 1000, which would count as an attempt in the
            // case for that command. Dropping the earlier packets leaves those of this exchange.
            sent.erase(sent.begin(), sent.begin() + long(earlier));
            ASSERT_EQ(sent.size(), c.attempts) << mode.name << " command " << c.command;
            for (const auto& p : sent) {
                EXPECT_EQ(p.replyNumber, before) << "every attempt re-sends under the same number";
                EXPECT_EQ(p.data, sent[0].data);
            }
            // The number moves on by one for the whole exchange, not for each attempt. The cast
            // makes the expected value wrap from 65535 to 0, since `before + 1` is computed as an
            // int.
            EXPECT_EQ(Raw(s)->replyNumber.load(), uint16_t(before + 1));
        }
    }
}

// The first reply makes the exchange send again and the second ends it, so the value 1 of the busy
// reply must not come back. Sign extension would turn 0xFFFF into -1 instead of 65535.
TEST(Exchange, BusyThenDoneEndsWithTheReplyAndItsValue) {
    for (const Mode& mode : kModes) {
        Terminal t;
        EventLog log;
        Session s(Open(t, log, mode.threaded));
        t.Script(kCommand, {Reply(2003, 1), Reply(2000, 0xFFFF)});
        uint16_t word = kCommand;
        EXPECT_EQ(Exchange(s, &word, nullptr, 0, 0, 1000), 0xFFFF) << "the value is zero-extended";
        EXPECT_EQ(word, 2000);
        EXPECT_EQ(t.Received(kCommand).size(), 2u);
    }
}

// Only the reply code tells these apart from a success: the value 9 is returned for each of them,
// where an exchange that fails by itself returns -2 or 0.
TEST(Exchange, ReplyCodesPassUnchanged) {
    const uint16_t codes[] = {2001, 2004, 2005, 0xFFFF, 1500, 1501, 4242};
    Terminal t;
    EventLog log;
    Session s(OpenThreaded(t, log));
    for (uint16_t code : codes) {
        t.Script(kCommand, {Reply(code, 9)});
        uint16_t word = kCommand;
        EXPECT_EQ(Exchange(s, &word, nullptr, 0, 0, 1000), 9);
        EXPECT_EQ(word, code);
    }
}

// With no reply capacity there are two attempts, and both sends fail. As no request went out under
// the current number, the next exchange must still use it.
TEST(Exchange, FailedSendsUseAttemptsWithoutAdvancingTheNumber) {
    for (const Mode& mode : kModes) {
        Terminal t;
        EventLog log;
        Session s(Open(t, log, mode.threaded));
        const uint16_t before = Raw(s)->replyNumber.load();
        simterm_fail_sends(t.get(), 2);
        uint16_t word = kCommand;
        EXPECT_EQ(Exchange(s, &word, nullptr, 0, 0, 1000), -2);
        EXPECT_EQ(word, 0xFFFE);
        // The simulator records a send even when it makes it fail, so both attempts can be counted
        // here.
        EXPECT_EQ(t.Received(kCommand).size(), 2u);
        EXPECT_EQ(Raw(s)->replyNumber.load(), before);
        word = kCommand;
        EXPECT_EQ(Exchange(s, &word, nullptr, 0, 0, 1000), 0) << mode.name;
        EXPECT_EQ(word, 2000);
        EXPECT_EQ(t.Received(kCommand).back().replyNumber, before);
    }
}

// The bytes copied are the smaller of the capacity and the reply's length: a capacity of 4 takes 4
// of the 10 bytes, while 16 takes 10 and leaves the last 6 alone. A negative capacity counts as
// none.
TEST(Exchange, OnlyReplyCapacityBytesAreCopied) {
    const std::vector<uint8_t> reply = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    Terminal t;
    EventLog log;
    Session s(OpenThreaded(t, log));
    struct Case {
        int32_t capacity;
        size_t copied;
    } cases[] = {{0, 0}, {4, 4}, {10, 10}, {16, 10}, {-5, 0}};
    for (const Case& c : cases) {
        t.OnCommand(kCommand, [&](Terminal& term, const WirePacket& p) { term.Answer(p, 2000, 0, 0, 0, false, reply); });
        // The fill value 0xEE does not occur in the reply (10 to 19), so a byte written past the
        // limit shows up.
        std::vector<uint8_t> out(16, 0xEE);
        uint16_t word = kCommand;
        Exchange(s, &word, out.data(), c.capacity, 0, 1000);
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i], i < c.copied ? reply[i] : 0xEE) << "capacity " << c.capacity << " byte " << i;
    }
}

// Each reply is copied into the buffer as it comes, without clearing it first. The busy reply
// writes four sevens and the final one only two bytes, which leaves 1, 2, 7, 7.
TEST(Exchange, BusyReplyDataIsCopiedToo) {
    Terminal t;
    EventLog log;
    Session s(OpenThreaded(t, log));
    int calls = 0;
    t.OnCommand(kCommand, [&](Terminal& term, const WirePacket& p) {
        if (calls++ == 0) term.Answer(p, 2003, 0, 0, 0, false, {7, 7, 7, 7});
        else term.Answer(p, 2000, 0, 0, 0, false, {1, 2});
    });
    uint8_t out[4] = {};
    uint16_t word = kCommand;
    Exchange(s, &word, out, 4, 0, 1000);
    EXPECT_EQ(word, 2000);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{1, 2, 7, 7}));
}

// A packet has 8 bytes before its data, so 65528 bytes of data make 65536 in all and 65529 are one
// too many. A refused request returns 0 with 0xFFFD in the word, and nothing reaches the wire.
TEST(Exchange, RequestTooLargeIsNotSent) {
    Terminal t;
    EventLog log;
    Session s(OpenThreaded(t, log));
    const size_t before = t.Received().size();
    std::vector<uint8_t> big(70000);
    struct Case {
        void* data;
        // INT32_MAX is far beyond the 70000 bytes of the buffer, so the length has to be refused
        // before any data is read; adding the header size to it in 32 bits would also overflow.
        int32_t length;
    } cases[] = {{big.data(), 65529}, {big.data(), 69000}, {big.data(), -1}, {nullptr, 4}, {big.data(), INT32_MAX}};
    for (const Case& c : cases) {
        uint16_t word = kCommand;
        EXPECT_EQ(Exchange(s, &word, c.data, 0, c.length, 1000), 0);
        EXPECT_EQ(word, 0xFFFD) << c.length;
    }
    EXPECT_EQ(t.Received().size(), before);
    uint16_t word = kCommand;
    Exchange(s, &word, big.data(), 0, 65528, 1000);
    EXPECT_EQ(word, 2000) << "the largest request that fits goes out";
}

// Each request gets two answers: the doubtful one with value 1 at once, and a good one with value
// 2 after 30 ms. The value returned therefore tells whether the first was dropped or taken.
TEST(Exchange, StaleAndDamagedRepliesAreDropped) {
    struct Case {
        const char* what;
        int32_t numberOffset;
        bool corrupt;
        uint16_t expectedValue;
    } cases[] = {
        {"previous request", -1, false, 2}, // judged after the send: N-1 is below N+1-1
        {"older request", -2, false, 2},
        {"damaged", 0, true, 2},
        {"a later number passes", 5, false, 1},
    };
    for (const Mode& mode : kModes) {
        for (const Case& c : cases) {
            Terminal t;
            EventLog log;
            Session s(Open(t, log, mode.threaded));
            // The request goes out as 100 and the number then becomes 101, so a reply passes from
            // 100 upwards: 99 and 98 are dropped and 105 is taken. The damaged reply carries 100
            // and fails on its checksum alone.
            Raw(s)->replyNumber.store(100); // clear of the wrap at 0
            t.OnCommand(kCommand, [&](Terminal& term, const WirePacket& p) {
                term.Answer(p, 2000, 1, 0, c.numberOffset, c.corrupt);
                term.Answer(p, 2000, 2, 30);
            });
            uint16_t word = kCommand;
            EXPECT_EQ(Exchange(s, &word, nullptr, 0, 0, 1000), c.expectedValue) << mode.name << ": " << c.what;
        }
    }
}

// After sending 65535 the stored number is 0, and the matching reply must still be taken. The next
// request carries 0, so an offset of -2 gives 65534; compared as a plain integer, that is not
// below the limit of 0 and passes.
TEST(Exchange, NumbersCompareAsPlainIntegersAcrossTheWrap) {
    Terminal t;
    EventLog log;
    Session s(OpenThreaded(t, log));
    Raw(s)->replyNumber.store(65535);
    uint16_t word = kCommand;
    EXPECT_EQ(Exchange(s, &word, nullptr, 0, 0, 1000), 0);
    EXPECT_EQ(Raw(s)->replyNumber.load(), 0);
    EXPECT_EQ(t.Received(kCommand).back().replyNumber, 65535);
    // Number 0 is out: the reply filter lets even 65534 pass while the number is 1.
    t.OnCommand(kCommand, [&](Terminal& term, const WirePacket& p) { term.Answer(p, 2000, 5, 0, -2); });
    word = kCommand;
    EXPECT_EQ(Exchange(s, &word, nullptr, 0, 0, 1000), 5);
}

// The event is queued at once and the answer 50 ms later, so the reader meets the event while the
// exchange is still waiting. It must go to the callback without ending that wait.
TEST(Exchange, DeviceEventDuringTheWaitIsDeliveredAndTheWaitGoesOn) {
    Terminal t;
    simterm_set_session_id(t.get(), 77);
    EventLog log;
    Session s(OpenThreaded(t, log));
    t.OnCommand(kCommand, [&](Terminal& term, const WirePacket& p) {
        simterm_queue_event(term.get(), 12, 31001, "ev", 2, 0);
        term.Answer(p, 2000, 3, 50);
    });
    uint16_t word = kCommand;
    EXPECT_EQ(Exchange(s, &word, nullptr, 0, 0, 1000), 3);
    EXPECT_EQ(word, 2000);
    ASSERT_TRUE(log.WaitFor(1));
    EXPECT_EQ(log.Events()[0].code, 12);
    // The acknowledgement needs a wait of its own, since the logged event does not prove that it
    // has been sent.
    ASSERT_TRUE(WaitForReceived(t, 2000, 1));
    auto ack = t.Received(2000)[0];
    EXPECT_EQ(ack.sessionId, 77);
    EXPECT_EQ(ack.replyNumber, 31001);
}

// A polling session has no reader, so the exchange itself reads the event. That uses up the first
// of its two attempts, and the second gets the answer with value 6.
TEST(Exchange, PollingDeviceEventInPlaceOfTheReplyCostsAnAttempt) {
    Terminal t;
    EventLog unused;
    Session s(OpenPolling(t));
    int calls = 0;
    t.OnCommand(kCommand, [&](Terminal& term, const WirePacket& p) {
        if (calls++ == 0) simterm_queue_event(term.get(), 4, 31002, nullptr, 0, 0);
        else term.Answer(p, 2000, 6);
    });
    uint16_t word = kCommand;
    EXPECT_EQ(Exchange(s, &word, nullptr, 0, 0, 100), 6);
    EXPECT_EQ(t.Received(kCommand).size(), 2u);
    auto acks = t.Received(2000);
    ASSERT_EQ(acks.size(), 1u) << "the event is acknowledged, not delivered";
    EXPECT_EQ(acks[0].replyNumber, 31002);
}

// With `keep` set, the reader stays held after the exchange returns, so the event remains pending
// in the transport until `RearmReader` lets the reader go on.
TEST(Exchange, KeepReaderPausedHoldsDeviceEventsUntilRearmed) {
    Terminal t;
    EventLog log;
    Session s(OpenThreaded(t, log));
    uint16_t word = kCommand;
    Exchange(s, &word, nullptr, 0, 0, 1000, true);
    ASSERT_EQ(word, 2000);
    simterm_queue_event(t.get(), 5, 31003, nullptr, 0, 0);
    EXPECT_FALSE(log.WaitFor(1, 400)) << "the reader does not read while held";
    EXPECT_EQ(simterm_pending(t.get()), 1);
    qelvan::RearmReader(Raw(s));
    EXPECT_TRUE(log.WaitFor(1));
}

// The first attempt gets no answer within its 10 ms and counts as one time-out; the second is
// answered with 8 and adds none.
TEST(Exchange, TimedOutWaitsAreCountedOncePerAttempt) {
    Terminal t;
    EventLog log;
    Session s(OpenThreaded(t, log));
    t.Script(kCommand, {Silence(), Reply(2000, 8)});
    int32_t timeouts = 0;
    uint16_t word = kCommand;
    EXPECT_EQ(Exchange(s, &word, nullptr, 0, 0, 10, true, &timeouts), 8);
    EXPECT_EQ(timeouts, 1);
}

// A reply that comes when no exchange waits for it (its wait ran out, or an
// earlier answer was taken) must not stop the reader: an event after it is
// delivered without a further call. `late`: each request is answered when the
// next one comes in, the last after the exchange has ended.
TEST(Exchange, ReplyNobodyWaitsForLeavesTheReaderReading) {
    // With time-out 0 the only request is answered after the exchange has given up. With 1 ms the
    // resend brings the answer to the first request, which passes because both carry the same
    // number, and the second answer is left over. In the last case the first copy ends the
    // exchange and the second has no taker.
    struct Case {
        const char* what;
        int32_t timeoutMs;
        bool late;
        int copies; // answers to each request
        uint16_t word;
        int32_t result;
    } cases[] = {
        {"late reply after a time-out 0 exchange gave up", 0, true, 1, 0xFFFE, -2},
        {"two late replies to a resend under the same number", 1, true, 1, 2000, 7},
        {"two replies to one request", 1000, false, 2, 2000, 7},
    };
    for (const Case& c : cases) {
        Terminal t;
        EventLog log;
        Session s(OpenThreaded(t, log));
        std::vector<WirePacket> unanswered;
        auto answerAll = [&] {
            for (const WirePacket& p : unanswered)
                for (int i = 0; i < c.copies; ++i)
                    t.Answer(p, 2000, 7);
            unanswered.clear();
        };
        t.OnCommand(kCommand, [&](Terminal&, const WirePacket& p) {
            // Answering before the new request is stored means that a late case answers only
            // earlier requests here. Storing first would answer each request at once and leave no
            // late reply.
            answerAll();
            unanswered.push_back(p);
            if (!c.late) answerAll();
        });
        uint16_t word = kCommand;
        EXPECT_EQ(QELVAN_SENDCMD(s.get(), &word, nullptr, 0, 0, c.timeoutMs), c.result) << c.what;
        EXPECT_EQ(word, c.word) << c.what;
        answerAll();
        // Number 0 is exempt from the de-duplication, so the same event can be delivered in all
        // three cases.
        simterm_queue_event(t.get(), 6, 0, nullptr, 0, 0);
        EXPECT_TRUE(log.WaitFor(1)) << c.what << ": the reader reads on";
    }
}
