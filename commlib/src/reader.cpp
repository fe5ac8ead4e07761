#include "reader.h"

#include "device_events.h"
#include "modem.h"
#include "packet.h"
#include "reader_gate.h"
#include "reader_interrupt.h"

#include <cstring>
#include <new>

namespace qelvan {

namespace {

constexpr uint32_t kReadSliceMs = 200; // wait slice for readEvent
constexpr int32_t kReaderReadTimeoutMs = 1000;
constexpr int32_t kModemAttentionReadMs = 1000;
constexpr int32_t kModemDialReadMs = 30000;
constexpr uint32_t kStopInterruptMs = 6000; // a read still running then is stuck: joining waits it out

bool ModemBranch(CommSession* s) {
    return std::atomic_ref<char>(s->phoneNumber[0]).load() != '\0';
}

// Hands a modem answer over to the command that waits for it, inside the gate
// as a packet reply is, so that a wait that runs out and withdraws its claim
// either gets this answer or leaves it dropped. An answer nobody waits for is
// dropped and the reader reads on; so is one read while the number was
// emptied: the claim is then an exchange's, which waits for a packet.
void HandModemAnswerOver(CommSession* s) {
    if (!EnterHandOver(s)) return;
    if (ModemBranch(s) && s->replyAwaited.exchange(false)) {
        // readEvent first: the reader must read nothing more into the buffer
        // the command is about to look at.
        os::EventReset(s->readEvent);
        os::EventSet(s->replyEvent);
    }
    LeaveHandOver(s);
}

// One pass of the modem branch. False when the thread must end at once.
bool ReadModemAnswer(ReaderThread* self) {
    CommSession* s = self->session;
    if (!WaitWhilePaused(s)) return false;
    int32_t kind = s->modemCommandKind.load();
    if (kind == kModemAttention) self->modemTimeoutMs = kModemAttentionReadMs;
    if (kind == kModemDial) self->modemTimeoutMs = kModemDialReadMs;
    // As before a packet read: marked first, then the stop and the gate looked
    // at, so that a stop or a hold that comes later repeats its interrupt until
    // this read is left.
    self->state.store(kReaderInModemRead);
    if (Stopping(s)) {
        self->state.store(kReaderIdle);
        return false;
    }
    if (s->readerGate.load() == kGatePaused) {
        self->state.store(kReaderIdle);
        return true;
    }
    int32_t got = s->transportReadFromModem(s->transportHandle, reinterpret_cast<char*>(self->buffer),
                                            s->modemCommandLength.load(), int32_t(self->modemTimeoutMs));
    self->state.store(kReaderIdle);
    if (got != 0) HandModemAnswerOver(s);
    return true;
}

// A packet that waited at the gate may be gone: a transfer that held the
// reader meanwhile read into the same buffer. That is judged inside the gate,
// so that no hold can begin between the look and the packet's use. An event is
// copied there too and delivered from the copy outside the gate: the callback
// may take long, and a transfer may read into the buffer while it runs.
void HandlePacket(ReaderThread* self, int32_t n, uint32_t directReadsBefore) {
    CommSession* s = self->session;
    uint8_t* packet = self->buffer;
    if (!EnterHandOver(s)) return;
    // VerifyPacket also drops anything shorter than a header.
    if (s->directReads.load() != directReadsBefore || !VerifyPacket(packet, size_t(n))) {
        LeaveHandOver(s);
        return;
    }
    if (ReadHeader(packet).command == kDeviceEvent) {
        std::memcpy(self->eventCopy, packet, size_t(n));
        LeaveHandOver(s);
        HandleDeviceEvent(s, self->eventCopy, n, true);
        return;
    }
    TakeReply(s, packet, n, true);
    LeaveHandOver(s);
}

// Leaves the read state. False when this reader was retired meanwhile: then
// it must touch nothing of the session any more.
bool LeaveRead(ReaderThread* self) {
    int expected = kReaderInRead;
    if (!self->state.compare_exchange_strong(expected, kReaderIdle)) return false;
    os::EventSet(self->session->idleEvent);
    return true;
}

// One pass of the packet branch. False when the thread must end at once.
bool ReadOnePacket(ReaderThread* self) {
    CommSession* s = self->session;
    if (!WaitWhilePaused(s)) return false;
    const uint32_t directReadsBefore = s->directReads.load();
    os::EventReset(s->idleEvent);
    self->state.store(kReaderInRead);
    // A stop or pause that came in just now may already have made its
    // interrupt call; a read started now would wait for the next one. The gate
    // is looked at last, so that only an atomic load lies between a pause seen
    // open and the read.
    if (Stopping(s)) {
        LeaveRead(self);
        return false;
    }
    if (s->readerGate.load() == kGatePaused) return LeaveRead(self);
    int32_t n = s->transportRead(s->transportHandle, self->buffer, s->recvBufferSize, kReaderReadTimeoutMs);
    if (!LeaveRead(self)) return false;
    if (Stopping(s)) return false;
    if (n <= 0 || n > s->recvBufferSize) return true; // nothing, or a transport that overran the buffer
    if (!WaitWhilePaused(s)) return false;
    HandlePacket(self, n, directReadsBefore);
    return true;
}

// A successor waits until its predecessor is retired (it then takes over) or
// stays (it then ends). That takes microseconds, hence the short sleeps.
bool AwaitTakeOver(ReaderThread* self) {
    int state;
    while ((state = self->state.load()) == kReaderStandby)
        os::SleepMs(1);
    return state != kReaderRetired;
}

uint32_t ReaderThreadProc(void* arg) {
    auto* self = static_cast<ReaderThread*>(arg);
    CommSession* s = self->session;
    if (!AwaitTakeOver(self)) return 0;
    while (!Stopping(s)) {
        if (os::EventWait(s->readEvent, kReadSliceMs) != os::Wait::Ok) continue;
        if (Stopping(s)) break;
        if (!(ModemBranch(s) ? ReadModemAnswer(self) : ReadOnePacket(self))) break;
    }
    return 0;
}

void FreeReader(ReaderThread* reader) {
    if (reader->ownsBuffer) delete[] reader->buffer;
    delete[] reader->eventCopy;
    delete reader;
}

ReaderThread* LaunchReader(CommSession* s, uint8_t* buffer, int state) {
    auto* reader = new (std::nothrow) ReaderThread;
    if (reader == nullptr) return nullptr;
    reader->session = s;
    reader->buffer = buffer;
    reader->state.store(state);
    reader->eventCopy = new (std::nothrow) uint8_t[size_t(s->recvBufferSize)];
    if (reader->eventCopy != nullptr) reader->thread = os::ThreadStart(ReaderThreadProc, reader);
    if (reader->thread == nullptr) {
        FreeReader(reader);
        return nullptr;
    }
    return reader;
}

} // namespace

bool StartReader(CommSession* s) {
    s->readerThread = LaunchReader(s, s->recvBuffer, kReaderIdle);
    return s->readerThread != nullptr;
}

void ReplaceStuckReader(CommSession* s) {
    ReaderThread* old = s->readerThread;
    if (old == nullptr) return;
    auto* buffer = new (std::nothrow) uint8_t[size_t(s->recvBufferSize)];
    if (buffer == nullptr) return;
    ReaderThread* successor = LaunchReader(s, buffer, kReaderStandby);
    if (successor == nullptr) {
        delete[] buffer; // the stuck reader stays: its read may still return
        return;
    }
    successor->ownsBuffer = true; // until it takes over
    int expected = kReaderInRead;
    if (!old->state.compare_exchange_strong(expected, kReaderRetired)) {
        // It left the read after all and is paused at its gate.
        successor->state.store(kReaderRetired);
        os::ThreadJoin(successor->thread);
        FreeReader(successor);
        return;
    }
    old->ownsBuffer = true;
    old->nextRetired = s->retiredReaders;
    s->retiredReaders = old;
    s->recvBuffer = buffer;
    os::EventSet(s->idleEvent); // the retired reader will never set it again
    successor->ownsBuffer = false;
    s->readerThread = successor;
    successor->state.store(kReaderIdle); // last: it takes over with the session ready
}

// The stop is set before the read is interrupted, so that the reader ends
// after that read instead of starting another; readEvent wakes a reader that
// waits for it.
void StopReaders(CommSession* s) {
    if (s->stopEvent) os::EventSet(s->stopEvent);
    if (s->readerThread) {
        os::EventSet(s->readEvent);
        if (s->transportTerminalRead) {
            InterruptRead(s, kStopInterruptMs);
            InterruptModemRead(s, s->readerThread, kStopInterruptMs);
        }
        os::ThreadJoin(s->readerThread->thread);
        FreeReader(s->readerThread);
        s->readerThread = nullptr;
    }
    while (ReaderThread* retired = s->retiredReaders) {
        s->retiredReaders = retired->nextRetired;
        os::ThreadJoin(retired->thread);
        FreeReader(retired);
    }
}

void TakeReply(CommSession* s, const uint8_t* packet, int32_t length, bool signal) {
    int32_t number = ReadHeader(packet).replyNumber;
    if (number < int32_t(s->replyNumber.load()) - 1) return; // stale: answers an earlier request
    // A late reply after its wait ran out, or a second answer to a resend: the
    // reader would pause for nobody and leave events unread until the next call.
    if (signal && !s->replyAwaited.exchange(false)) return;
    s->replyDataLength.store(length - int32_t(kHeaderSize));
    if (!signal) return;
    os::EventReset(s->readEvent);
    os::EventSet(s->replyEvent);
}

bool WithdrawClaim(CommSession* s) {
    PauseGate(s);
    const bool handedOver = !s->replyAwaited.exchange(false);
    OpenGate(s);
    return handedOver;
}

void ReadPacketPolled(CommSession* s, int32_t timeoutMs) {
    int32_t n = s->transportRead(s->transportHandle, s->recvBuffer, kPolledReadCapacity, timeoutMs);
    if (n <= 0 || n > kPolledReadCapacity || !VerifyPacket(s->recvBuffer, size_t(n))) return;
    if (ReadHeader(s->recvBuffer).command == kDeviceEvent) {
        HandleDeviceEvent(s, s->recvBuffer, n, false);
        return;
    }
    TakeReply(s, s->recvBuffer, n, false);
}

} // namespace qelvan
