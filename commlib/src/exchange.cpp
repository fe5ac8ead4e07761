#include "exchange.h"

#include "packet.h"
#include "reader.h"
#include "reader_gate.h"
#include "reader_interrupt.h"

#include <algorithm>
#include <cstring>

namespace qelvan {

namespace {

constexpr uint32_t kReplyWaitExtraMs = 5000; // a thread-mode wait lasts the time-out plus this
constexpr uint32_t kBusyPauseMs = 200;
constexpr uint32_t kPollPauseMs = 200;

bool RequestFits(const CommSession* s, const void* data, int32_t sendLength) {
    if (sendLength < 0 || (sendLength > 0 && data == nullptr)) return false;
    return int64_t(sendLength) + int64_t(kHeaderSize) <= s->recvBufferSize;
}

int AttemptCount(uint16_t command, int32_t replyCapacity, int32_t timeoutMs) {
    int attempts = replyCapacity > 0 ? 4 : 2;
    if (command == command::kConnect) attempts = 2;
    if (command == command::kDisconnect) attempts = 1;
    if (timeoutMs == 0) attempts = 1;
    return attempts;
}

uint32_t ReplyWaitMs(int32_t timeoutMs) { return uint32_t(std::max(timeoutMs, 0)) + kReplyWaitExtraMs; }

// Sends the request and waits for a reply to be taken. True when one was.
bool SendAndAwait(CommSession* s, size_t length, uint16_t number, int32_t timeoutMs, int32_t* timeoutCount) {
    const bool threaded = !s->pollingMode;
    if (threaded) HoldReader(s, int32_t(std::min<uint32_t>(ReplyWaitMs(timeoutMs), INT32_MAX)));
    s->replyDataLength.store(-1);
    if (s->transportSend(s->transportHandle, s->requestArea, int32_t(length)) == 0) {
        if (threaded) ResumeReader(s);
        return false;
    }
    s->replyNumber.store(uint16_t(number + 1));
    if (threaded) {
        // The claim and readEvent first: a reader held at the gate may take the
        // reply as soon as it opens, and its reset of readEvent must come after
        // this set, or it would read on into recvBuffer while the reply is copied.
        s->replyAwaited.store(true);
        os::EventSet(s->readEvent);
        ResumeReader(s);
        if (os::EventWait(s->replyEvent, ReplyWaitMs(timeoutMs)) != os::Wait::Ok && !WithdrawClaim(s)) {
            if (timeoutCount) ++*timeoutCount;
            return false;
        }
    } else {
        os::SleepMs(kPollPauseMs);
        ReadPacketPolled(s, std::max(timeoutMs, 0));
    }
    return s->replyDataLength.load() >= 0;
}

void CopyReplyData(const CommSession* s, void* data, int32_t replyCapacity) {
    int32_t count = std::min(s->replyDataLength.load(), replyCapacity);
    if (count > 0 && data != nullptr) std::memcpy(data, s->recvBuffer + kHeaderSize, size_t(count));
}

} // namespace

int32_t ExchangeCommand(CommSession* s, uint16_t* commandWord, void* data, int32_t replyCapacity,
                        int32_t sendLength, int32_t timeoutMs, bool keepReaderPaused, int32_t* timeoutCount) {
    if (!RequestFits(s, data, sendLength)) {
        *commandWord = sentinel::kTooLarge;
        return 0;
    }
    const uint16_t command = *commandWord;
    const uint16_t number = s->replyNumber.load();
    const size_t length = BuildPacket(s->requestArea, kRequestAreaSize, command, s->sessionId.load(), number,
                                      data, size_t(sendLength));
    int32_t result = kNoReplyResult;
    uint16_t outcome = sentinel::kNoReply;
    for (int attempt = AttemptCount(command, replyCapacity, timeoutMs); attempt > 0; --attempt) {
        if (!SendAndAwait(s, length, number, timeoutMs, timeoutCount)) continue;
        CopyReplyData(s, data, replyCapacity);
        PacketHeader reply = ReadHeader(s->recvBuffer);
        if (reply.command == reply::kBusy) {
            os::SleepMs(kBusyPauseMs);
            continue;
        }
        outcome = reply.command;
        result = reply.sessionId;
        break;
    }
    *commandWord = outcome;
    if (!s->pollingMode && !keepReaderPaused) os::EventSet(s->readEvent);
    return result;
}

void HoldReader(CommSession* s, int32_t idleWaitMs) {
    if (s->pollingMode) return;
    os::EventReset(s->replyEvent);
    os::EventReset(s->readEvent);
    PauseGate(s);
    const uint32_t limitMs = uint32_t(std::max(idleWaitMs, 0));
    InterruptOrReplaceReader(s, limitMs);
    // A modem read leaves idleEvent alone: it is waited for by the reader's state.
    if (s->transportTerminalRead && s->readerThread) InterruptModemRead(s, s->readerThread, limitMs);
}

void ResumeReader(CommSession* s) {
    if (!s->pollingMode) OpenGate(s);
}

void RearmReader(CommSession* s) {
    if (s->pollingMode) return;
    os::EventSet(s->readEvent);
    OpenGate(s);
}

} // namespace qelvan
