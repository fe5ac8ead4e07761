#include "modem.h"

#include "reader_interrupt.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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

// Waits up to waitMs for the answer to `sent`. Answers carry no number, so a
// late one to an earlier command could pass for this one; its echo tells it
// apart, and it is skipped. With echo off every answer is taken.
bool AwaitAnswer(CommSession* s, const char* sent, size_t sentLength, uint32_t waitMs) {
    const uint32_t start = os::TickCount();
    for (uint32_t waited = 0; waited < waitMs; waited = os::TickCount() - start) {
        if (os::EventWait(s->replyEvent, waitMs - waited) != os::Wait::Ok) return false;
        os::EventReset(s->replyEvent);
        if (!EchoesOtherCommand(AnswerText(s), size_t(s->recvBufferSize), sent, sentLength)) return true;
        os::EventSet(s->readEvent); // the reader paused for the skipped answer
    }
    return false;
}

} // namespace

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

int32_t SendModemCommand(CommSession* s, int32_t kind) {
    char text[kPhoneNumberSize + 8];
    // The length of the text as sent, without a NUL: with a 19-digit number the
    // dial text "ATD" + number + CR has 23 characters.
    int32_t length = ModemCommandText(kind, s->phoneNumber, text, sizeof text);
    s->modemCommandKind.store(kind);
    s->modemCommandLength.store(length);
    const uint32_t wait = AnswerWaitMs(kind);
    for (int tries = 2; tries > 0; --tries) {
        // Cleared before the send: the reader may take a quick answer before
        // VARNEL_SENDTOMODEM has returned.
        os::EventReset(s->replyEvent);
        s->transportSendToModem(s->transportHandle, text, length);
        os::EventSet(s->readEvent);
        InterruptOrReplaceReader(s, wait + kModemIdleExtraMs);
        if (AwaitAnswer(s, text, size_t(length), wait)) return 1;
    }
    return 0;
}

bool EchoesOtherCommand(const char* answer, size_t limit, const char* sent, size_t sentLength) {
    if (answer == nullptr) return false;
    size_t echo = 0;
    while (echo < limit && answer[echo] != '\0' && answer[echo] != '\r' && answer[echo] != '\n')
        ++echo;
    if (echo < 2 || std::strncmp(answer, "AT", 2) != 0) return false; // no echo, or not of an AT command
    while (sentLength > 0 && (sent[sentLength - 1] == '\r' || sent[sentLength - 1] == '\n'))
        --sentLength;
    return echo != sentLength || std::strncmp(answer, sent, echo) != 0;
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
    if (!SendModemCommand(s, kModemAttention) || !AnswerBeginsWith(s, "OK")) return 0;
    if (!SendModemCommand(s, kModemDial) || !AnswerBeginsWith(s, "CONNECT")) return 0;
    return 1;
}

} // namespace qelvan
