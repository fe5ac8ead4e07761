// QELVAN_SENDCMD's retry rules on top of ExchangeCommand.
#pragma once

#include "session.h"

#include <cstdint>

namespace qelvan {

// Up to 2 tries (1 when timeoutMs is 0). Commands 16, 17 and 1001 to 1007 take
// the first try's outcome. Otherwise 2004 without a reply buffer is final as
// 2000; 2004 with one, and -2, -3, -5, are tried again after 100 ms (also after
// the last try), except for the connect (1000). *commandWord gets the final
// outcome (2000 for 1001, always); the result is the last try's.
int32_t SendCommand(CommSession* s, uint16_t* commandWord, void* data, int32_t replyCapacity,
                    int32_t sendLength, int32_t timeoutMs);

} // namespace qelvan
