#include "bulk_session_link.h"

#include "exchange.h"
#include "send_command.h"

#include <algorithm>

namespace qelvan {

namespace {
// Longer than the reader's own read time-out (1000 ms): a reader still inside
// VARNEL_READ is out of it by then, or replaced.
constexpr int32_t kHoldWaitMs = 5000;
} // namespace

int32_t SessionLink::Exchange(uint16_t* commandWord, void* data, int32_t replyCapacity, int32_t sendLength,
                              int32_t timeoutMs, bool keepReaderPaused, int32_t* timeoutCount) {
    held_ = false;
    return ExchangeCommand(s_, commandWord, data, replyCapacity, sendLength, timeoutMs, keepReaderPaused,
                           timeoutCount);
}

int32_t SessionLink::SendCommand(uint16_t* commandWord, void* data, int32_t replyCapacity, int32_t sendLength,
                                 int32_t timeoutMs) {
    held_ = false;
    return qelvan::SendCommand(s_, commandWord, data, replyCapacity, sendLength, timeoutMs);
}

// An exchange whose reply wait ran out leaves the reader reading; both would
// then read the transport into the same buffer. Hold it first, and without
// VARNEL_TERMINALREAD wait until its pending read has returned.
void SessionLink::HoldForDirectReads() {
    if (held_ || s_->pollingMode) return;
    HoldReader(s_, kHoldWaitMs);
    if (s_->transportTerminalRead == nullptr) os::EventWait(s_->idleEvent, kHoldWaitMs);
    held_ = true;
}

int32_t SessionLink::ReadPacket(int32_t capacity, int32_t timeoutMs) {
    HoldForDirectReads();
    s_->directReads.fetch_add(1); // a packet the held reader still keeps is lost now
    return ReadTransport(capacity, timeoutMs);
}

int32_t SessionLink::ReadTransport(int32_t capacity, int32_t timeoutMs) {
    int32_t room = std::min(capacity, s_->recvBufferSize);
    int32_t n = s_->transportRead(s_->transportHandle, s_->recvBuffer, room, std::max(timeoutMs, 0));
    return n > room ? 0 : n; // a transport that overran the buffer delivered nothing usable
}

void SessionLink::RearmReader() {
    held_ = false;
    qelvan::RearmReader(s_);
}

uint32_t SessionLink::TickCount() {
    return os::TickCount();
}

void SessionLink::Pause(uint32_t ms) {
    os::SleepMs(ms);
}

} // namespace qelvan
