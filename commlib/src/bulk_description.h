// Wire data of the buffered read.
//
// Prepare request (command 1503), 11 bytes:
//   offset 0  1 byte   the value 1
//          1  2 bytes  the read command to run (u16 LE)
//          3  8 bytes  the first parameter bytes, at most 8, zero-filled
//
// Buffer description (data of the 2000 reply to 1503), 13 bytes:
//   offset 0  1 byte   compressed flag (non-zero: LZO1X)
//          1  4 bytes  download size, bytes to read from the terminal (s32 LE)
//          5  4 bytes  final size once decompressed (u32 LE)
//          9  4 bytes  data hash of the download-size bytes (u32 LE)
#pragma once

#include <cstdint>

namespace qelvan {

constexpr int32_t kPrepareRequestSize = 11;
constexpr int32_t kPrepareParamBytes = 8;
constexpr int32_t kBufferDescriptionSize = 13;

struct BufferDescription {
    bool compressed = false;
    int32_t downloadSize = 0;
    uint32_t finalSize = 0;
    uint32_t hash = 0;
};

// Fills the 11-byte prepare request; a negative `paramLen` counts as 0.
void BuildPrepareRequest(uint8_t* out, uint16_t readCommand, const uint8_t* params, int32_t paramLen);

// False when the reply carries fewer than 13 bytes.
bool ParseBufferDescription(const uint8_t* data, int32_t dataLength, BufferDescription* out);

// Whether the data fits the caller's buffer: the final size always, and the
// download size too when the download goes straight into it.
bool DescriptionFitsCapacity(const BufferDescription& d, int32_t capacity);

// The table commands that the general read sends through the buffered read.
bool IsBufferedReadCommand(uint16_t command);

// The general read raises a block size below 496 to 8192.
int32_t BufferedReadMaxChunk(int32_t maxChunk);

} // namespace qelvan
