#include "modem.h"

#include "reader.h"
#include "reader_gate.h"
#include "reader_interrupt.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace qelvan {

namespace {

constexpr uint32_t kModemIdleExtraMs = 5000;

uint32_t AnswerWaitMs(int32_t kind) {
    return kind == kModemDial ? 30000 : 3000;
}

// The answer text in the receive buffer, cut at its end so that a transport
// that forgot the NUL cannot lead the scan past the buffer.
const char* AnswerText(CommSession* s) {
    s->recvBuffer[s->recvBufferSize - 1] = 0;
    return reinterpret_cast<const char*>(s->recvBuffer);
}

bool AnswerBeginsWith(CommSession* s, const char* word) {
    const char* text = AnswerText(s);
    size_t i = FindModemAnswer(text, size_t(s->recvBufferSize));
    return i != 0 && std::strncmp(text + i, word, std::strlen(word)) == 0;
}

std::atomic<ClaimHook> claimHook{nullptr};

// Lets the reader hand the next answer over, to this command only. Claimed
// before the send, since the reader may take a quick answer before
// VARNEL_SENDTOMODEM has returned; once it has taken one it reads nothing more
// until the next command or exchange asks it to. The claim is made with the
// gate paused, as an exchange's is: a hand-over under way (an answer to a try
// whose wait ran out) ends before it and is dropped, and one that comes after
// it finds the claim and readEvent set, so that its reset of readEvent is the
// last word and the reader starts no read into the buffer being looked at.
void ClaimAnswer(CommSession* s) {
    PauseGate(s);
    os::EventReset(s->replyEvent);
    s->replyAwaited.store(true);
    if (ClaimHook hook = claimHook.load()) hook(s);
    os::EventSet(s->readEvent);
    OpenGate(s);
}

// Waits up to waitMs for the answer to `sent`. Answers carry no number: one
// that echoes `earlier` (a command sent before in the same dial) is a late
// answer to that command, and it is skipped within the same wait.
bool AwaitAnswer(CommSession* s, const char* sent, const char* earlier, uint32_t waitMs) {
    const uint32_t start = os::TickCount();
    for (;;) {
        const uint32_t waited = os::TickCount() - start;
        const uint32_t left = waited < waitMs ? waitMs - waited : 0;
        if (os::EventWait(s->replyEvent, left) != os::Wait::Ok && !WithdrawClaim(s)) return false;
        os::EventReset(s->replyEvent);
        if (!EchoesEarlierCommand(AnswerText(s), size_t(s->recvBufferSize), earlier, sent)) return true;
        ClaimAnswer(s);
    }
}

// A command text as a modem echoes it: without its closing CR.
std::string_view EchoOf(const char* command) {
    std::string_view text(command);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return text;
}

} // namespace

void SetClaimHook(ClaimHook hook) {
    claimHook.store(hook);
}

int32_t ModemCommandText(int32_t kind, const char* phoneNumber, char* out, size_t capacity) {
    int n;
    switch (kind) {
    case kModemAttention:
        n = std::snprintf(out, capacity, "AT\r");
        break;
    case kModemDial:
        n = std::snprintf(out, capacity, "ATD%s\r", phoneNumber);
        break;
    case kModemEscape:
        n = std::snprintf(out, capacity, "+++\r");
        break;
    case kModemHangUp:
        n = std::snprintf(out, capacity, "+++ATH\r");
        break;
    default:
        n = std::snprintf(out, capacity, "ATH\r");
        break;
    }
    return std::clamp<int32_t>(n, 0, int32_t(capacity) - 1);
}

int32_t SendModemCommand(CommSession* s, int32_t kind, const char* earlier) {
    char text[kPhoneNumberSize + 8];
    // The length of the text as sent, without a NUL: with a 19-digit number the
    // dial text "ATD" + number + CR has 23 characters.
    int32_t length = ModemCommandText(kind, s->phoneNumber, text, sizeof text);
    s->modemCommandKind.store(kind);
    s->modemCommandLength.store(length);
    const uint32_t wait = AnswerWaitMs(kind);
    for (int tries = 2; tries > 0; --tries) {
        ClaimAnswer(s);
        s->transportSendToModem(s->transportHandle, text, length);
        InterruptOrReplaceReader(s, wait + kModemIdleExtraMs);
        if (AwaitAnswer(s, text, earlier, wait)) return 1;
    }
    return 0;
}

bool EchoesEarlierCommand(const char* answer, size_t limit, const char* earlier, const char* sent) {
    if (answer == nullptr || earlier == nullptr) return false;
    size_t echo = 0;
    while (echo < limit && answer[echo] != '\0' && answer[echo] != '\r' && answer[echo] != '\n')
        ++echo;
    const std::string_view line(answer, echo);
    return line == EchoOf(earlier) && line != EchoOf(sent);
}

size_t FindModemAnswer(const char* text, size_t limit) {
    if (text == nullptr) return 0;
    int lineEnds = 0;
    for (size_t i = 0; i < limit && text[i] != '\0'; ++i) {
        if ((text[i] == '\r' || text[i] == '\n') && ++lineEnds == 3) return i + 1;
    }
    return 0;
}

int32_t DialModem(CommSession* s) {
    char attention[8];
    ModemCommandText(kModemAttention, s->phoneNumber, attention, sizeof attention);
    if (!SendModemCommand(s, kModemAttention) || !AnswerBeginsWith(s, "OK")) return 0;
    // The attention command's second answer may come while the dial waits.
    if (!SendModemCommand(s, kModemDial, attention) || !AnswerBeginsWith(s, "CONNECT")) return 0;
    return 1;
}

} // namespace qelvan
