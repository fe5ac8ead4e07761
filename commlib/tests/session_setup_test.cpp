// Session set-up and tear-down through the exports: QELVAN_LASTERROR for each
// step, the connect and authentication on the wire, the receive buffer by
// transport name, and what a failed set-up leaves behind.
#include "sim_terminal.h"
#include "transport_files.h"

#include "auth.h"
#include "packet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvtest;

namespace {

constexpr uint16_t kTerminalId = 0x1234;

void* InitWith(const std::string& file, Terminal& t, EventLog* log = nullptr) {
    return QELVAN_INIT(file.c_str(), t.handle(), 0, 0, log ? EventLog::Callback : nullptr,
                       log ? log->context() : 0, 0, 1000);
}

void* InitExWith(const std::string& file, Terminal& t, const char* phone = nullptr) {
    return QELVAN_INITEX(file.c_str(), t.handle(), 0, 0, nullptr, 0, 0, phone);
}

} // namespace

// Runs first in its program: nothing has set the value yet.
TEST(SessionSetup, LastErrorIsZeroBeforeAnySetup) { EXPECT_EQ(QELVAN_LASTERROR(), 0); }

TEST(SessionSetup, ConnectsAndClosesOnTheWire) {
    Terminal t;
    simterm_set_session_id(t.get(), kTerminalId);
    EventLog log;
    {
        Session s(QELVAN_INIT(SimTermFile().c_str(), t.handle(), 22, 33, EventLog::Callback, log.context(), 0,
                              1000));
        ASSERT_TRUE(s);
        EXPECT_EQ(QELVAN_LASTERROR(), 0);
        SimCounters c = simterm_counters(t.get());
        EXPECT_EQ(c.p2, 22);
        EXPECT_EQ(c.p3, 33);
    }
    auto wire = t.Received();
    ASSERT_EQ(wire.size(), 2u);
    EXPECT_EQ(wire[0].command, 1000);
    EXPECT_EQ(wire[0].sessionId, 0);
    EXPECT_EQ(wire[0].replyNumber, 0);
    EXPECT_EQ(wire[0].length, 8u);
    EXPECT_TRUE(wire[0].checksumOk);
    EXPECT_EQ(wire[1].command, 1001);
    EXPECT_EQ(wire[1].sessionId, kTerminalId);
    EXPECT_EQ(wire[1].replyNumber, 1);
    SimCounters c = simterm_counters(t.get());
    EXPECT_EQ(c.inits, 1);
    EXPECT_EQ(c.closes, 1);
}

TEST(SessionSetup, MissingTransportLeavesLastErrorUnchanged) {
    Terminal t;
    simterm_set_init_fails(t.get(), 1);
    EXPECT_EQ(InitWith(SimTermFile(), t), nullptr);
    ASSERT_EQ(QELVAN_LASTERROR(), -2);
    EXPECT_EQ(InitWith(ProgramDirectory() + "no-such-transport.lib", t), nullptr);
    EXPECT_EQ(QELVAN_LASTERROR(), -2);
    EXPECT_EQ(QELVAN_INIT(nullptr, t.handle(), 0, 0, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(QELVAN_LASTERROR(), -2);
}

TEST(SessionSetup, EachMissingRequiredFunctionGivesMinusOne) {
    for (const char* variant : {"noinit", "noclose", "nosend", "noread", "noname"}) {
        Terminal t;
        EXPECT_EQ(InitWith(VariantFile(variant), t), nullptr) << variant;
        EXPECT_EQ(QELVAN_LASTERROR(), -1) << variant;
        EXPECT_EQ(simterm_counters(t.get()).inits, 0) << variant;
    }
}

TEST(SessionSetup, ExtendedSetupDoesNotNeedTheName) {
    Terminal t;
    Session s(InitExWith(VariantFile("noname"), t));
    EXPECT_TRUE(s);
    EXPECT_EQ(QELVAN_LASTERROR(), 0);
}

TEST(SessionSetup, TransportInitFailureGivesMinusTwoAndNothingIsClosed) {
    Terminal t;
    simterm_set_init_fails(t.get(), 1);
    EXPECT_EQ(InitWith(SimTermFile(), t), nullptr);
    EXPECT_EQ(QELVAN_LASTERROR(), -2);
    EXPECT_EQ(simterm_counters(t.get()).closes, 0);
    EXPECT_TRUE(t.Received().empty());
}

TEST(SessionSetup, ConnectRepliesOtherThanConnectedFailWithMinusSeven) {
    const uint16_t codes[] = {0xFFFF, 2001, 2003, 2002, 1500};
    for (uint16_t code : codes) {
        Terminal t;
        t.Script(1000, {Reply(code, 7), Reply(code, 7), Reply(code, 7), Reply(code, 7)});
        EventLog log;
        EXPECT_EQ(InitWith(SimTermFile(), t, &log), nullptr) << code;
        EXPECT_EQ(QELVAN_LASTERROR(), -7) << code;
        SimCounters c = simterm_counters(t.get());
        EXPECT_EQ(c.inits, 1);
        EXPECT_EQ(c.closes, 1) << "a failed set-up closes the transport it opened";
    }
}

TEST(SessionSetup, SilentTerminalFailsWithMinusSeven) {
    struct Case {
        int32_t connectTimeoutMs;
        size_t attempts;
    } cases[] = {{10, 2}, {0, 1}};
    for (const Case& c : cases) {
        Terminal t;
        t.Script(1000, {Silence(), Silence()});
        EXPECT_EQ(QELVAN_INIT(SimTermFile().c_str(), t.handle(), 0, 0, nullptr, 0, 0, c.connectTimeoutMs),
                  nullptr);
        EXPECT_EQ(QELVAN_LASTERROR(), -7);
        EXPECT_EQ(t.Received(1000).size(), c.attempts) << "the connect is not retried by a second try";
    }
}

TEST(SessionSetup, CloseGoesOnWhenTheTerminalIsSilent) {
    Terminal t;
    Session s(OpenPolling(t));
    ASSERT_TRUE(s);
    t.Script(1001, {Silence()});
    s.Close();
    EXPECT_EQ(t.Received(1001).size(), 1u);
    EXPECT_EQ(simterm_counters(t.get()).closes, 1);
}

TEST(SessionSetup, AuthenticationAcceptedAndRefused) {
    constexpr uint32_t kKey = 0xCAFEF00D;
    struct Case {
        uint32_t terminalKey;
        int32_t refuseAll;
        bool opens;
        int32_t lastError;
    } cases[] = {
        {kKey, 0, true, 0},
        {kKey ^ 1, 0, false, -6}, // a wrong key gives a wrong answer
        {kKey, 1, false, -6},
    };
    for (const Case& c : cases) {
        Terminal t;
        simterm_set_session_id(t.get(), kTerminalId);
        simterm_set_auth(t.get(), 1, c.terminalKey, c.refuseAll);
        EventLog log;
        Session s(OpenThreaded(t, log, 1000, kKey));
        EXPECT_EQ(bool(s), c.opens);
        EXPECT_EQ(QELVAN_LASTERROR(), c.lastError);
        auto auth = t.Received(1102);
        ASSERT_EQ(auth.size(), 1u) << "a refusal is final";
        EXPECT_EQ(auth[0].sessionId, kTerminalId);
        EXPECT_EQ(auth[0].replyNumber, 1);
        EXPECT_EQ(auth[0].data.size(), 4u);
        if (!c.opens) continue;
        uint16_t word = 42;
        QELVAN_SENDCMD(s.get(), &word, nullptr, 0, 0, 1000);
        EXPECT_EQ(t.Received(42).at(0).replyNumber, 2) << "the authentication used number 1";
    }
}

TEST(SessionSetup, LastErrorWhileConnectingAndAuthenticating) {
    Terminal t;
    simterm_set_session_id(t.get(), kTerminalId);
    int32_t duringConnect = 1, duringAuth = 1;
    t.OnCommand(1000, [&](Terminal& term, const WirePacket& p) {
        duringConnect = QELVAN_LASTERROR();
        term.Answer(p, 2005, kTerminalId);
    });
    t.OnCommand(1102, [&](Terminal& term, const WirePacket& p) {
        duringAuth = QELVAN_LASTERROR();
        term.Answer(p, 2000, kTerminalId);
    });
    EventLog log;
    Session s(OpenThreaded(t, log));
    EXPECT_TRUE(s);
    EXPECT_EQ(duringConnect, -4);
    EXPECT_EQ(duringAuth, -6);
    EXPECT_EQ(QELVAN_LASTERROR(), 0);
}

TEST(SessionSetup, ReceiveBufferFollowsTheTransportName) {
    struct Case {
        const char* name;
        int32_t largestFittingData;
    } cases[] = {
        {"TCP/IP", 65528},
        {"TCP", 65528},
        {"tcp", 1024}, // case-sensitive
        {"Serial", 1024},
        {"TC", 1024},
    };
    for (const Case& c : cases) {
        simterm_set_name(c.name);
        Terminal t;
        EventLog log;
        Session s(OpenThreaded(t, log));
        ASSERT_TRUE(s) << c.name;
        std::vector<uint8_t> data(size_t(c.largestFittingData) + 1, 0x5A);
        uint16_t word = 77;
        EXPECT_EQ(QELVAN_SENDCMD(s.get(), &word, data.data(), 0, c.largestFittingData + 1, 0), 0) << c.name;
        EXPECT_EQ(word, 0xFFFD) << c.name;
        word = 77;
        QELVAN_SENDCMD(s.get(), &word, data.data(), 0, c.largestFittingData, 1000);
        EXPECT_EQ(word, 2000) << c.name;
    }
    simterm_set_name("TCP simulated terminal");
}

TEST(SessionSetup, ExtendedSessionsUseTheSmallBuffer) {
    simterm_set_name("TCP simulated terminal");
    Terminal t;
    Session s(InitExWith(SimTermFile(), t));
    ASSERT_TRUE(s);
    std::vector<uint8_t> data(1025);
    uint16_t word = 77;
    QELVAN_SENDCMD(s.get(), &word, data.data(), 0, 1025, 0);
    EXPECT_EQ(word, 0xFFFD);
    word = 77;
    QELVAN_SENDCMD(s.get(), &word, data.data(), 0, 1024, 1000);
    EXPECT_EQ(word, 2000);
}

TEST(SessionSetup, ExtendedWithoutPhoneHasAReaderThreadWithoutCallback) {
    Terminal t;
    Session s(InitExWith(SimTermFile(), t, ""));
    ASSERT_TRUE(s);
    simterm_queue_event(t.get(), 9, 501, nullptr, 0, 0);
    EXPECT_TRUE(WaitForReceived(t, 2000, 1)) << "the reader acknowledges events between exchanges";
}

TEST(SessionSetup, PhoneNumberLongerThanNineteenIsRefused) {
    Terminal t;
    EXPECT_EQ(InitExWith(SimTermFile(), t, "12345678901234567890"), nullptr);
    EXPECT_EQ(QELVAN_LASTERROR(), -100);
    EXPECT_EQ(simterm_counters(t.get()).inits, 0);
}

TEST(SessionSetup, ConnectAnsweredWithTheSecondFormOfDoneConnects) {
    Terminal t;
    simterm_set_session_id(t.get(), kTerminalId);
    t.Script(1000, {Reply(2004, kTerminalId)});
    EventLog log;
    Session s(OpenThreaded(t, log));
    EXPECT_TRUE(s) << "2004 without a reply buffer counts as 2000";
    EXPECT_EQ(QELVAN_LASTERROR(), 0);
}

TEST(SessionSetup, CloseOfNullHandleIsIgnored) { QELVAN_CLOSE(nullptr); }

TEST(SessionSetup, FailedSetupWithReaderStopsItAndClosesTransport) {
    Terminal t;
    t.Script(1000, {Reply(2001), Reply(2001)});
    EventLog log;
    EXPECT_EQ(OpenThreaded(t, log), nullptr);
    EXPECT_EQ(QELVAN_LASTERROR(), -7);
    simterm_queue_event(t.get(), 1, 600, nullptr, 0, 0);
    EXPECT_FALSE(log.WaitFor(1, 300)) << "no reader is left to deliver";
    EXPECT_EQ(simterm_counters(t.get()).closes, 1);
}
