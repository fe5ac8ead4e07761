// The pause gate between the caller's thread and the reader thread.
//
// The caller pauses the reader at the start of every exchange attempt and
// resumes it once the request is out. A paused reader starts no read and
// handles no packet: it checks the gate before each read and right after each
// read returns, so a reply that arrives during an attempt is judged against the
// reply number as it stands after the send. A packet is judged, and a reply
// handed over, inside the gate (kGateHanding), and pausing waits for that to
// finish, so that after PauseGate returns no reply is handed over until
// OpenGate, and a packet held at the gate is judged only after the pause.
// Thread suspension is not used: a thread suspended while it holds a lock of
// the transport or the heap would deadlock the caller's next call.
#pragma once

#include "session.h"

namespace qelvan {

// Caller's thread.
void PauseGate(CommSession* s);
void OpenGate(CommSession* s);

// Reader thread. WaitWhilePaused returns false when the session is stopping.
bool WaitWhilePaused(CommSession* s);
bool EnterHandOver(CommSession* s); // false when the session is stopping
void LeaveHandOver(CommSession* s);

// True when stopEvent is set.
bool Stopping(CommSession* s);

} // namespace qelvan
