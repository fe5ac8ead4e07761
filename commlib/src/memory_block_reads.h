// Device buffer reads: a range of the terminal's buffer read in blocks, each
// block a verified chunked download of command `commandCode` with the block's
// offset and length as parameters. The block size shrinks by 8 when a block
// keeps failing (to no less than 1024) and the session remembers the size that
// last worked (`memoryChunk`).
#pragma once

#include "bulk_link.h"

#include <cstdint>

namespace qelvan {

// Results of a read that did not get its whole range.
namespace memory_read_failure {
constexpr int32_t kEnded = -2;       // a block read got an answer that ends the read
constexpr int32_t kKeptFailing = -3; // blocks kept failing at the smallest size, or bad arguments
} // namespace memory_read_failure

// Returns `length` when every block was read, else a memory_read_failure
// value. Bad arguments (maxChunk 0 or less, a negative length, a range past
// 2^31 - 1, no output) give kKeptFailing, with nothing sent.
int32_t ReadMemory(BulkLink& link, int32_t commandCode, int32_t offset, int32_t length, int32_t maxChunk,
                   int32_t tries, uint8_t* out);

} // namespace qelvan
