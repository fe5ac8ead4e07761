// LZO1X decompression of buffered downloads, bounded by the output's size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qelvan {

// Decompresses `srcLength` bytes into at most `capacity` bytes at `dst`.
// Returns the decompressed length, or -1 when the stream is damaged, does not
// fit or the library cannot start. Never writes past `capacity`.
int64_t LzoDecompress(const uint8_t* src, size_t srcLength, uint8_t* dst, size_t capacity);

// The most bytes LZO1X can need for `length` bytes of input (incompressible
// data grows by a sixteenth plus a little); a larger compressed size is a lie.
inline uint64_t LzoMaxCompressedSize(uint64_t length) {
    return length + length / 16 + 64 + 3;
}

} // namespace qelvan
