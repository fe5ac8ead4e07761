// Session set-up and tear-down: the steps behind QELVAN_INIT, QELVAN_INITEX
// and QELVAN_CLOSE.
#pragma once

#include "session.h"

#include <cstdint>

namespace qelvan {

struct SetupArgs {
    const char* transportFile;
    intptr_t p1, p2, p3;
    QELVAN_EVENT_CALLBACK callback;
    intptr_t context;
    uint32_t authKey;
    bool extended;           // QELVAN_INITEX
    const char* phoneNumber; // QELVAN_INITEX only; null or "" = no modem
    int32_t connectTimeoutMs; // QELVAN_INIT only
};

// Walks record, transport, receive buffer, transport handle, events, reader,
// (dial,) connect, (authenticate). Returns the ready session, or null with
// lastError telling the step that failed; nothing is left behind on failure.
CommSession* OpenSession(const SetupArgs& args);

// Disconnect, hang-up, reader stop, events, transport, memory.
void CloseSession(CommSession* s);

// Releases whatever a session holds, whichever step it reached: stops and
// joins its readers, closes its events and transport, unloads the transport
// library and frees the memory.
void ReleaseSession(CommSession* s);

} // namespace qelvan
