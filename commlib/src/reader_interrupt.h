// Getting the reader thread out of VARNEL_READ, for an exchange's hold, a modem
// command and the stop.
//
// VARNEL_TERMINALREAD ends only a read that is pending in the transport. The
// reader checks the gate and the stop before it calls VARNEL_READ, and a call
// that lands after that check but before the read is pending ends nothing: the
// read would run out its whole time-out. So the call is repeated until the
// reader has left its read (idleEvent), after a pause that grows, so that a
// read stuck in the transport is not flooded with calls.
//
// The hold pauses the gate, and the stop sets stopEvent, before the first
// call; the reader resets idleEvent before it looks at either. The reset and
// the wait are ordered by the event itself (its lock, or the kernel object), so
// when the wait finds idleEvent still set, the reader's later look finds the
// pause or the stop, and it starts no read.
#pragma once

#include "session.h"

#include <cstdint>

namespace qelvan {

struct ReaderThread; // reader.h

// Calls VARNEL_TERMINALREAD, which the transport must have, until idleEvent is
// set, waiting limitMs in all. True when the reader is out of its read.
bool InterruptRead(CommSession* s, uint32_t limitMs);

// The same for a reader inside VARNEL_READFROMMODEM, which leaves idleEvent
// alone (a modem command waits on it only for packet reads): repeated until
// `reader` has left that read, for up to limitMs. True when it is out.
bool InterruptModemRead(CommSession* s, const ReaderThread* reader, uint32_t limitMs);

// InterruptRead, and a reader still inside VARNEL_READ at the limit is
// replaced (ReplaceStuckReader). No effect without VARNEL_TERMINALREAD.
void InterruptOrReplaceReader(CommSession* s, uint32_t limitMs);

} // namespace qelvan
