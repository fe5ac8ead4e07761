// Device events (command 500): delivery to the caller's callback, process-wide
// de-duplication by event number, and the acknowledgement the terminal expects.
#pragma once

#include "session.h"

#include <cstdint>

namespace qelvan {

// Handles a verified event packet of `length` bytes: delivers it when `deliver`
// is set and its number is 0 or differs from the number last delivered, then
// acknowledges it in every case. The callback gets a pointer into `packet`, so
// nothing may write there until this returns; the acknowledgement is built
// apart from it, from the event's number.
void HandleDeviceEvent(CommSession* s, const uint8_t* packet, int32_t length, bool deliver);

} // namespace qelvan
