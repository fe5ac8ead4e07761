// Buffered reads: the terminal runs a read command into a buffer of its own
// (1503), describes it (compressed or not, download size, final size, data
// hash), the buffer is downloaded in blocks (1504), verified by its hash,
// released (1502) and, when compressed, decompressed with LZO1X. Table reads
// and the general read are built on it.
#pragma once

#include "bulk_link.h"

#include <cstdint>

namespace qelvan {

struct BufferedReadRequest {
    const uint8_t* params = nullptr; // parameter bytes; only the first 8 are sent
    int32_t paramLength = 0;
    uint8_t* out = nullptr;
    int32_t capacity = 0;
    int32_t maxChunk = 0;
    int32_t timeoutMs = 0;
};

// The data's length, or 0, -1, -100, -2 or -3 (see the public header).
int32_t ReadData2(BulkLink& link, uint16_t* commandWord, const BufferedReadRequest& request);

// Table `tableId` into `out` (command 7 with the table id's low byte).
int32_t ReadTable(BulkLink& link, int32_t tableId, int32_t maxChunk, uint8_t* out, int32_t capacity);

// The table commands through the buffered read, falling back to the chunked
// read when the terminal does not know it; every other command chunked.
int32_t ReadAny(BulkLink& link, uint16_t* commandWord, uint8_t* data, int32_t capacity, int32_t paramLength,
                int32_t maxChunk, int32_t timeoutMs);

} // namespace qelvan
