// The reader thread: receives every packet of a session, acknowledges and
// delivers device events, hands replies over to the waiting exchange, and
// reads the modem's answers while a modem is dialled.
//
// A reader stuck in VARNEL_READ can be replaced. Its successor is started
// first and waits in standby; only once it runs is the stuck one retired, so
// that a successor that cannot start leaves the session with the reader it
// had. The replaced one keeps the receive buffer its read writes into (the
// session gets a new one) and, when its read returns, ends without touching
// anything else. Closing joins it before the transport and its buffer go.
#pragma once

#include "session.h"

#include <atomic>
#include <cstdint>

namespace qelvan {

enum ReaderState : int {
    kReaderIdle = 0,        // not inside VARNEL_READ
    kReaderInRead = 1,      // inside VARNEL_READ
    kReaderRetired = 2,     // replaced while inside VARNEL_READ: must do nothing more
    kReaderStandby = 3,     // started as a successor: must wait until it takes over
    kReaderInModemRead = 4, // inside VARNEL_READFROMMODEM (idleEvent is left alone)
};

struct ReaderThread {
    CommSession* session = nullptr;
    uint8_t* buffer = nullptr; // the receive buffer this reader reads into
    bool ownsBuffer = false;   // set when retired: the session has a new buffer
    // A device event is copied here inside the gate and delivered from here:
    // a transfer that holds the reader may read into `buffer` meanwhile.
    uint8_t* eventCopy = nullptr;
    std::atomic<int> state{kReaderIdle};
    uint32_t modemTimeoutMs = 1000; // time-out of this thread's previous modem read
    os::Thread thread = nullptr;
    ReaderThread* nextRetired = nullptr;
};

// Starts the session's reader on its current receive buffer. False on failure.
bool StartReader(CommSession* s);

// Replaces a reader that stays inside VARNEL_READ: a new reader, on a new
// receive buffer, takes over and the old one is retired. Nothing happens when
// the reader has left its read meanwhile, or when the new reader cannot be set
// up (its buffer or its thread): the old one then stays the session's reader.
void ReplaceStuckReader(CommSession* s);

// Sets stopEvent, interrupts the reader's read, packet or modem, until it has
// left it (for up to 6000 ms, see reader_interrupt.h) and waits for every reader of the
// session, replaced ones included, to end; frees the buffers of replaced readers.
void StopReaders(CommSession* s);

// The reply filter and hand-over: a reply numbered below the session's number
// less 1 is dropped. With `signal` (thread mode) so is one that no exchange
// waits for (replyAwaited clear); otherwise the claim is taken, its data length
// published, and the reader pauses itself (readEvent) and wakes the exchange.
// Without `signal` (polling: the exchange reads itself) the length is published.
void TakeReply(CommSession* s, const uint8_t* packet, int32_t length, bool signal);

// Ends a wait for a reply or a modem answer that ran out: clears the claim
// inside the gate, so that a hand-over under way completes and still counts,
// and none begins after. True when an answer was handed over after all (its
// replyEvent is then set).
bool WithdrawClaim(CommSession* s);

// Polling mode: reads one packet of at most 1032 bytes into the receive buffer
// and handles it (events acknowledged without delivery, replies filtered).
void ReadPacketPolled(CommSession* s, int32_t timeoutMs);

} // namespace qelvan
