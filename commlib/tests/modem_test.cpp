// Modem dialling: answer scanning, the AT texts on the wire, dialling during
// QELVAN_INITEX and the hang-up on close.
#include "sim_terminal.h"
#include "transport_files.h"

#include "modem.h"
#include "session.h"
#include "session_lifecycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace qvtest;

namespace {

const char* kEchoOk = "AT\r\r\nOK\r\n";
const char* kEchoConnect = "ATD5551234\r\r\nCONNECT 115200\r\n";

void* OpenModem(Terminal& t, const char* phone, const std::string& file = SimTermFile()) {
    return QELVAN_INITEX(file.c_str(), t.handle(), 0, 0, nullptr, 0, 0, phone);
}

} // namespace

TEST(Modem, FindModemAnswerLandsPastTheThirdLineEnd) {
    struct Case {
        const char* text;
        size_t index;
    } cases[] = {
        {nullptr, 0},          {"", 0},           {"OK", 0}, {"\r\n", 0}, {"\r\n\r", 3},
        {"AT\r\r\nOK\r\n", 5}, {"\r\nOK\r\n", 5}, // CR behind OK
        {"\n\n\nX", 3},        {"a\rb\nc\rd", 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qelvan::FindModemAnswer(c.text, 1024), c.index) << (c.text ? c.text : "null");
    EXPECT_EQ(qelvan::FindModemAnswer("\r\n\r\n", 2), 0u) << "the limit bounds the scan";
}

TEST(Modem, CommandTexts) {
    struct Case {
        int32_t kind;
        const char* text;
    } cases[] = {
        {5000, "AT\r"}, {5001, "ATD1234567890123456789\r"}, {5002, "+++\r"}, {5003, "+++ATH\r"},
        {17, "ATH\r"},
    };
    for (const Case& c : cases) {
        char out[32];
        int32_t n = qelvan::ModemCommandText(c.kind, "1234567890123456789", out, sizeof out);
        EXPECT_EQ(std::string(out, size_t(n)), c.text) << c.kind;
    }
}

TEST(Modem, DialsConnectsAndHangsUpOnClose) {
    Terminal t;
    simterm_modem_answer(t.get(), "AT\r", kEchoOk, 10);
    simterm_modem_answer(t.get(), "ATD", kEchoConnect, 10);
    Session s(OpenModem(t, "5551234"));
    ASSERT_TRUE(s);
    EXPECT_EQ(QELVAN_LASTERROR(), 0);
    EXPECT_EQ(t.ModemSent(), (std::vector<std::string>{"AT\r", "ATD5551234\r"}));
    ASSERT_EQ(t.Received(1000).size(), 1u) << "the connect follows the dial";
    uint16_t word = 61;
    QELVAN_SENDCMD(s.get(), &word, nullptr, 0, 0, 1000);
    EXPECT_EQ(word, 2000) << "after dialling the reader reads packets";
    simterm_modem_answer(t.get(), "+++ATH\r", "+++ATH\r\r\nOK\r\n", 10);
    s.Close();
    EXPECT_EQ(t.ModemSent().back(), "+++ATH\r");
    EXPECT_EQ(t.Received(1001).size(), 1u);
    EXPECT_EQ(simterm_counters(t.get()).closes, 1);
}

TEST(Modem, DialFailuresGiveMinusHundred) {
    struct Case {
        const char* what;
        const char* attention;
        const char* dial;
    } cases[] = {
        {"answer without the echo line", "\r\nOK\r\n", kEchoConnect},
        {"attention refused", "AT\r\r\nERROR\r\n", kEchoConnect},
        {"dial answered busy", kEchoOk, "ATD5551234\r\r\nBUSY\r\n"},
        {"lower-case connect", kEchoOk, "ATD5551234\r\r\nconnect\r\n"},
    };
    for (const Case& c : cases) {
        Terminal t;
        simterm_modem_answer(t.get(), "AT\r", c.attention, 0);
        simterm_modem_answer(t.get(), "ATD", c.dial, 0);
        EXPECT_EQ(OpenModem(t, "5551234"), nullptr) << c.what;
        EXPECT_EQ(QELVAN_LASTERROR(), -100) << c.what;
        EXPECT_TRUE(t.Received(1000).empty()) << c.what;
        EXPECT_EQ(simterm_counters(t.get()).closes, 1) << c.what;
    }
}

TEST(Modem, ConnectFailureAfterDialGivesMinusHundred) {
    Terminal t;
    simterm_modem_answer(t.get(), "AT\r", kEchoOk, 0);
    simterm_modem_answer(t.get(), "ATD", kEchoConnect, 0);
    t.Script(1000, {Reply(0xFFFF), Reply(0xFFFF)});
    EXPECT_EQ(OpenModem(t, "5551234"), nullptr);
    EXPECT_EQ(QELVAN_LASTERROR(), -100);
}

// "AT" is answered 4500 ms after each send: after its first try's wait (3000
// ms), in the middle of the second's, which takes the first answer. The second
// answer comes while the dial waits (about 3000 ms into it): after the dial's
// own answer, or before it, when its echo tells it apart. Each answer is 1500
// ms from the end of a wait, a margin that no scheduling delay reaches.
TEST(Modem, LateAnswerIsTakenBySecondTry) {
    constexpr int32_t kAttentionDelayMs = 4500;
    struct Case {
        const char* what;
        int32_t dialDelayMs;
    } cases[] = {
        {"dial answered at once", 0},
        {"dial answered after the second attention answer", 4500},
    };
    for (const Case& c : cases) {
        Terminal t;
        simterm_modem_answer(t.get(), "AT\r", kEchoOk, kAttentionDelayMs);
        simterm_modem_answer(t.get(), "ATD", kEchoConnect, c.dialDelayMs);
        simterm_modem_answer_packet(t.get(), "+++ATH", 2000, 0);
        Session s(OpenModem(t, "5551234"));
        EXPECT_TRUE(s) << c.what;
        EXPECT_EQ(t.ModemSent(), (std::vector<std::string>{"AT\r", "AT\r", "ATD5551234\r"})) << c.what;
    }
}

TEST(Modem, OnlyTheEchoOfAnEarlierCommandMarksALateAnswer) {
    struct Case {
        const char* answer;
        const char* earlier;
        const char* sent;
        bool late;
    } cases[] = {
        {"AT\r\r\nOK\r\n", "AT\r", "ATD5551234\r", true},
        {"AT\r\nOK\r\n", "AT\r", "ATD5551234\r", true},
        {"ATD5551234\r\r\nCONNECT\r\n", "AT\r", "ATD5551234\r", false},
        {"ATD\r\r\nCONNECT\r\n", "AT\r", "ATD5551234\r", false}, // a shortened echo is judged
        {"ATD555\r\r\nBUSY\r\n", "AT\r", "ATD5551234\r", false},
        {"ATZ\r\r\nOK\r\n", "AT\r", "ATD5551234\r", false},
        {"AT&F\r\r\nOK\r\n", "AT\r", "ATD5551234\r", false},
        {"AT\r\r\nOK\r\n", nullptr, "AT\r", false},     // nothing sent before
        {"AT\r\r\nOK\r\n", nullptr, "+++ATH\r", false}, // the hang-up is in no dial
        {"AT\r\r\nOK\r\n", "AT\r", "AT\r", false},      // the echo of the command just sent
        {"\r\nOK\r\n", "AT\r", "ATD5551234\r", false},  // echo off
        {"", "AT\r", "ATD5551234\r", false},
        {nullptr, "AT\r", "ATD5551234\r", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qelvan::EchoesEarlierCommand(c.answer, 1024, c.earlier, c.sent), c.late)
            << (c.answer ? c.answer : "null") << " after " << (c.earlier ? c.earlier : "null") << " for "
            << c.sent;
}

// The dial's answer is judged past its third line end, whatever its echo says,
// unless it echoes the attention command; each is answered at once, so none
// waits out its 30000 ms.
TEST(Modem, DialAnswersAreJudgedWhateverTheirEcho) {
    struct Case {
        const char* what;
        const char* dialAnswer;
        bool connects;
    } cases[] = {
        {"shortened echo", "ATD\r\r\nCONNECT\r\n", true},
        {"echo of another dial text", "ATDT5551234\r\r\nCONNECT 9600\r\n", true},
        {"shortened echo, no carrier", "ATD\r\r\nNO CARRIER\r\n", false},
    };
    for (const Case& c : cases) {
        Terminal t;
        simterm_modem_answer(t.get(), "AT\r", kEchoOk, 0);
        simterm_modem_answer(t.get(), "ATD", c.dialAnswer, 0);
        simterm_modem_answer_packet(t.get(), "+++ATH", 2000, 0);
        Session s(OpenModem(t, "5551234"));
        EXPECT_EQ(bool(s), c.connects) << c.what;
        EXPECT_EQ(QELVAN_LASTERROR(), c.connects ? 0 : -100) << c.what;
        EXPECT_EQ(t.ModemSent(), (std::vector<std::string>{"AT\r", "ATD5551234\r"})) << c.what << ": one try";
    }
}

// The reader may take an answer before VARNEL_SENDTOMODEM has returned; it must
// count for the command just sent, not be cleared as a stale one, and the
// reader must read nothing more for it: a modem read begun after the dial's
// answer would keep the connect's reply waiting. The second case makes that
// read certain to outlast the connect's interrupt, were it begun: the send
// returns long after the reader took the answer, every interrupt takes a while
// to land, and reads become interruptible only later still. (The connect is
// refused, so that no hang-up follows.)
TEST(Modem, AnswerReadBeforeTheSendReturnsIsTaken) {
    struct Case {
        const char* what;
        int32_t sendDelayMs, interruptDelayMs, readPendingDelayMs;
    } cases[] = {
        {"quick transport", 50, 0, 0},
        {"slow interrupts", 2000, 100, 500},
    };
    for (const Case& c : cases) {
        Terminal t;
        simterm_set_modem_send_delay(t.get(), c.sendDelayMs);
        simterm_set_terminalread_delay(t.get(), c.interruptDelayMs);
        simterm_set_read_pending_delay(t.get(), c.readPendingDelayMs);
        simterm_modem_answer(t.get(), "AT\r", kEchoOk, 0);
        simterm_modem_answer(t.get(), "ATD", kEchoConnect, 0);
        t.Script(1000, {Reply(0xFFFF)});
        EXPECT_EQ(OpenModem(t, "5551234"), nullptr) << c.what;
        EXPECT_EQ(t.ModemSent(), (std::vector<std::string>{"AT\r", "ATD5551234\r"}))
            << c.what << ": each sent once";
        EXPECT_EQ(t.Received(1000).size(), 1u) << c.what << ": the connect's reply was taken at once";
        EXPECT_EQ(simterm_counters(t.get()).readsOutlastingInterrupt, 0) << c.what;
    }
}

// Closing a modem session: the hang-up command ends when a packet reply comes
// while it waits (the reader reads packets once the number is emptied),
// also the disconnect's when that one comes after its own wait (5010 ms): here
// 1500 ms past it, 1500 ms before the hang-up's first wait ends. Without a
// reply the hang-up waits out both its tries.
TEST(Modem, HangUpEndsOnAPacketReply) {
    struct Case {
        const char* what;
        int32_t disconnectDelayMs; // when the terminal answers the disconnect
        int32_t packetDelayMs;     // when it answers the hang-up; -1: it does not
        size_t hangUps;
    } cases[] = {
        {"answered at once", 0, 0, 1},
        {"answered 100 ms later", 0, 100, 1},
        {"the disconnect answered late", 6500, -1, 1},
        {"silent", 0, -1, 2},
    };
    for (const Case& c : cases) {
        Terminal t;
        simterm_modem_answer(t.get(), "AT\r", kEchoOk, 0);
        simterm_modem_answer(t.get(), "ATD", kEchoConnect, 0);
        Session s(OpenModem(t, "5551234"));
        ASSERT_TRUE(s) << c.what;
        t.Script(1001, {Reply(2000, 0, c.disconnectDelayMs)});
        if (c.packetDelayMs >= 0) simterm_modem_answer_packet(t.get(), "+++ATH", 2000, c.packetDelayMs);
        s.Close();
        const std::vector<std::string> sent = t.ModemSent();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "+++ATH\r"), ptrdiff_t(c.hangUps)) << c.what;
    }
}

namespace {

// Answers that come while a command is inside its claim, claim by claim (null:
// none): each is queued from within the claim, and the reader is given time
// to read it and, were the claim open to a hand-over, to take the claim.
class AnswersInsideClaims {
  public:
    AnswersInsideClaims(Terminal& t, std::vector<const char*> answers) : term_(t.get()), answers_(answers) {
        current = this;
        qelvan::SetClaimHook(Hold);
    }
    ~AnswersInsideClaims() {
        qelvan::SetClaimHook(nullptr);
        current = nullptr;
    }
    AnswersInsideClaims(const AnswersInsideClaims&) = delete;
    AnswersInsideClaims& operator=(const AnswersInsideClaims&) = delete;

  private:
    static void Hold(qelvan::CommSession* s) {
        AnswersInsideClaims& self = *current;
        const size_t claim = self.claims_++;
        if (claim >= self.answers_.size() || self.answers_[claim] == nullptr) return;
        simterm_modem_queue_answer(self.term_, self.answers_[claim], 0);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (s->replyAwaited.load() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    static inline AnswersInsideClaims* current = nullptr;
    SimTerm* term_;
    std::vector<const char*> answers_;
    size_t claims_ = 0; // the hook runs on the caller's thread only
};

} // namespace

// An answer that the reader reads while a command makes its claim is handed
// over wholly after the claim: it counts for the command, and the reader reads
// nothing more. Every answer here comes inside a claim: the attention's first
// one inside its second try's claim, its second one inside the dial's claim,
// and the dial's own inside the claim that follows the skipped echo. Were one
// handed over inside a claim, the claim's end would send the reader into
// another modem read after the dial's answer: one that a transport without
// VARNEL_TERMINALREAD cannot end before the connect's attempts run out.
TEST(Modem, AnAnswerReadDuringAClaimCountsOnceAndEndsTheReading) {
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"full transport", SimTermFile()},
        {"transport without VARNEL_TERMINALREAD", VariantFile("noterminalread")},
    };
    for (const Case& c : cases) {
        Terminal t;
        simterm_modem_answer_packet(t.get(), "+++ATH", 2000, 0); // "AT" and "ATD" have no rule
        AnswersInsideClaims answers(t, {nullptr, kEchoOk, kEchoOk, kEchoConnect});
        Session s(OpenModem(t, "5551234", c.file));
        EXPECT_TRUE(s) << c.what;
        EXPECT_EQ(QELVAN_LASTERROR(), 0) << c.what;
        EXPECT_EQ(t.ModemSent(), (std::vector<std::string>{"AT\r", "AT\r", "ATD5551234\r"})) << c.what;
        EXPECT_EQ(t.Received(1000).size(), 1u) << c.what << ": the connect's reply was taken at once";
        EXPECT_EQ(simterm_counters(t.get()).modemReadsAfterAnswer, 0)
            << c.what << ": a modem read began after the dial's answer";
    }
}

TEST(Modem, TransportWithoutModemFunctionsIsRefusedForModemSessions) {
    Terminal t;
    EXPECT_EQ(OpenModem(t, "5551234", VariantFile("nomodem")), nullptr);
    EXPECT_EQ(QELVAN_LASTERROR(), -1);
    Terminal plain;
    Session s(OpenModem(plain, nullptr, VariantFile("nomodem")));
    EXPECT_TRUE(s) << "without a phone number the modem functions are not needed";
}

TEST(Modem, NineteenDigitsAreDialledWhole) {
    Terminal t;
    simterm_modem_answer(t.get(), "AT\r", kEchoOk, 0);
    simterm_modem_answer(t.get(), "ATD", "ATD\r\r\nNO CARRIER\r\n", 0); // ends quickly, without a hang-up
    EXPECT_EQ(OpenModem(t, "1234567890123456789"), nullptr);
    EXPECT_EQ(t.ModemSent().at(1), "ATD1234567890123456789\r");
}

// Sends a dialled session's reader back into its modem branch, as during a
// dial, with reads that become interruptible only pendingDelayMs after they
// begin. True once it has begun a modem read (within 20 s).
bool SendIntoADialRead(Terminal& t, qelvan::CommSession* s, int32_t pendingDelayMs) {
    simterm_set_read_pending_delay(t.get(), pendingDelayMs);
    const int32_t modemReads = simterm_counters(t.get()).modemReads;
    s->modemCommandKind.store(qelvan::kModemDial);
    std::atomic_ref<char>(s->phoneNumber[0]).store('5');
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (simterm_counters(t.get()).modemReads == modemReads) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A stop whose interrupt comes before the reader's modem read is pending (as
// one that lands just before that read) repeats it until the read is left,
// instead of waiting out the read's 30000 ms. The reader is sent back to its
// modem branch as during a dial, and the session released as a failed dial's
// clean-up does.
TEST(Modem, StopRepeatsItsInterruptUntilTheModemReadIsLeft) {
    constexpr int32_t kPendingDelayMs = 300;
    Terminal t;
    simterm_modem_answer(t.get(), "AT\r", kEchoOk, 0);
    simterm_modem_answer(t.get(), "ATD", kEchoConnect, 0);
    auto* s = static_cast<qelvan::CommSession*>(OpenModem(t, "5551234"));
    ASSERT_NE(s, nullptr);
    const bool reading = SendIntoADialRead(t, s, kPendingDelayMs);
    qelvan::ReleaseSession(s);
    ASSERT_TRUE(reading) << "the reader began a modem read";
    EXPECT_EQ(simterm_counters(t.get()).readsOutlastingInterrupt, 0);
}

// An exchange's hold ends a modem read as it ends a packet read: it repeats its
// interrupt until that read is left, and the reply is read at once. The reader
// is sent into a modem read of 30000 ms, as during a dial, and the number is
// emptied while that read is not yet interruptible.
TEST(Modem, AnExchangeHoldsTheReaderOutOfAModemRead) {
    constexpr int32_t kPendingDelayMs = 300;
    Terminal t;
    simterm_modem_answer(t.get(), "AT\r", kEchoOk, 0);
    simterm_modem_answer(t.get(), "ATD", kEchoConnect, 0);
    simterm_modem_answer_packet(t.get(), "+++ATH", 2000, 0);
    Session session(OpenModem(t, "5551234"));
    ASSERT_TRUE(session);
    auto* s = static_cast<qelvan::CommSession*>(session.get());
    const bool reading = SendIntoADialRead(t, s, kPendingDelayMs);
    std::atomic_ref<char>(s->phoneNumber[0]).store('\0');
    ASSERT_TRUE(reading) << "the reader began a modem read";
    uint16_t word = 61;
    QELVAN_SENDCMD(session.get(), &word, nullptr, 0, 0, 1000);
    EXPECT_EQ(word, 2000);
    EXPECT_EQ(t.Received(61).size(), 1u) << "answered on the first attempt";
    EXPECT_EQ(simterm_counters(t.get()).readsOutlastingInterrupt, 0);
}

// A modem read that outlives the dial may still bring an answer while an
// exchange waits for its reply: that answer is no reply, and the exchange's
// first attempt takes the packet read after it. The reader is sent into a
// modem read of 30000 ms, as during a dial, on a transport that cannot end it,
// and the number is emptied; the answer comes while the exchange waits.
TEST(Modem, AModemAnswerReadOnceTheNumberIsEmptiedIsNoReply) {
    Terminal t;
    simterm_modem_answer(t.get(), "AT\r", kEchoOk, 0);
    simterm_modem_answer(t.get(), "ATD", kEchoConnect, 0);
    simterm_modem_answer_packet(t.get(), "+++ATH", 2000, 0);
    Session session(OpenModem(t, "5551234", VariantFile("noterminalread")));
    ASSERT_TRUE(session);
    auto* s = static_cast<qelvan::CommSession*>(session.get());
    const bool reading = SendIntoADialRead(t, s, 0);
    std::atomic_ref<char>(s->phoneNumber[0]).store('\0');
    ASSERT_TRUE(reading) << "the reader began a modem read";
    simterm_modem_queue_answer(t.get(), "ATD5551234\r\r\nNO CARRIER\r\n", 1000);
    uint16_t word = 61;
    QELVAN_SENDCMD(session.get(), &word, nullptr, 0, 0, 1000);
    EXPECT_EQ(word, 2000);
    EXPECT_EQ(t.Received(61).size(), 1u) << "answered on the first attempt";
}
