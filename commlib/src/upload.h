// Chunked uploads: the block is announced (1500), sent in chunks as large as
// the terminal's receive buffer allows (1501), and with a command verified by
// the terminal's data hash (119), used by the caller's command and released (1502).
#pragma once

#include "bulk_link.h"

#include <cstdint>

namespace qelvan {

// Returns 1 when no byte remains unsent (also for `length` 0), else 0.
int32_t SendData(BulkLink& link, const uint8_t* data, int32_t length, int32_t timeoutMs);

// Uploads, verifies, runs the caller's command with `param`, then releases the
// terminal's buffer. Returns the reply value of the last exchange made, or 0.
int32_t SendCommandWithData(BulkLink& link, uint16_t* commandWord, const uint8_t* data, int32_t dataLength,
                            const uint8_t* param, int32_t paramLength, int32_t timeoutMs);

} // namespace qelvan
