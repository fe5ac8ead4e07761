// The command exchange: one request out, its reply back, with a fixed number
// of attempts; and the controls by which transfers hold the reader thread
// while they read the transport themselves.
#pragma once

#include "session.h"

#include <cstdint>

namespace qelvan {

// The exchange's result when no reply came (-2 is also in the command word).
constexpr int32_t kNoReplyResult = -2;

// Sends the command in *commandWord with `sendLength` bytes of `data` and takes
// its reply.
//   attempts: 2; 4 when replyCapacity > 0; 2 for connect (1000), 1 for
//             disconnect (1001); 1 when timeoutMs is 0. A busy reply (2003)
//             pauses 200 ms and uses an attempt; every attempt sends the same
//             bytes under the same reply number.
//   reply:    up to replyCapacity data bytes are copied into `data`, whatever
//             the reply code; *commandWord gets the reply code and the result
//             is the reply's value word, zero-extended.
//   failure:  -2 in *commandWord and result -2 when the attempts ran out;
//             -3 and result 0 when 8 + sendLength exceeds recvBufferSize (or
//             sendLength is negative, or data is null with sendLength > 0).
//   keepReaderPaused: the end of the exchange leaves readEvent as the last
//             attempt left it (clear after a handed-over reply), so that the
//             caller can read the transport itself before calling RearmReader.
//   timeoutCount: when not null, incremented once per attempt whose reply
//             wait timed out without a reply handed over (thread mode only).
//   late replies: in thread mode a reply is handed over only while an attempt
//             waits for it; one that comes after its wait ran out is dropped.
// After the exchange, replyDataLength holds the data length of the reply taken
// (-1 = none), and the reply itself still lies in recvBuffer.
int32_t ExchangeCommand(CommSession* s, uint16_t* commandWord, void* data, int32_t replyCapacity,
                        int32_t sendLength, int32_t timeoutMs, bool keepReaderPaused, int32_t* timeoutCount);

// Stops the reader from reading: clears replyEvent and readEvent and pauses it
// at its next safe point; with VARNEL_TERMINALREAD also interrupts its read,
// packet or modem, (again and again, see reader_interrupt.h) until it has left
// it, for up to idleWaitMs each, replacing a reader that stays stuck in a
// packet read. On return the reader hands nothing over and starts no read
// until ResumeReader or RearmReader. No effect in polling mode.
void HoldReader(CommSession* s, int32_t idleWaitMs);

// Lifts the pause of HoldReader; the reader reads again once readEvent is set.
void ResumeReader(CommSession* s);

// Sets readEvent and lifts any pause: the reader reads device events again.
// Every transfer that held the reader calls this before it returns.
void RearmReader(CommSession* s);

} // namespace qelvan
