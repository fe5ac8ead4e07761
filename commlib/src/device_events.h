// Device events (command 500): delivery to the caller's callback, process-wide
// de-duplication by event number, and the acknowledgement the terminal expects.
#pragma once

#include "session.h"

#include <cstdint>

namespace qelvan {

// Handles a verified event packet of `length` bytes lying in `packet` (the
// receive buffer): delivers it when `deliver` is set and its number is 0 or
// differs from the number last delivered, then acknowledges it in every case.
// The acknowledgement is built in place over the event's header.
void HandleDeviceEvent(CommSession* s, uint8_t* packet, int32_t length, bool deliver);

} // namespace qelvan
