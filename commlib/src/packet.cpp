#include "packet.h"

#include <cstring>

namespace qelvan {

namespace {

// Ones' complement addition with end-around carry.
uint64_t AddCarry(uint64_t a, uint64_t b) {
    a += b;
    return a + (a < b);
}

// Ones' complement addition is associative and 2^16 - 1 divides 2^64 - 1, so the
// 16-bit words may be summed as 64-bit little-endian words (two independent
// accumulators, carries counted apart) and folded once at the end.
uint64_t SumWords(const uint8_t* p, size_t length) {
    uint64_t sum0 = 0, sum1 = 0, carries = 0;
    size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        uint64_t a, b;
        std::memcpy(&a, p + i, 8);
        std::memcpy(&b, p + i + 8, 8);
        sum0 += a;
        carries += sum0 < a;
        sum1 += b;
        carries += sum1 < b;
    }
    uint64_t sum = AddCarry(AddCarry(sum0, sum1), carries);
    for (; i + 2 <= length; i += 2) sum = AddCarry(sum, LoadLE16(p + i));
    if (i < length) sum = AddCarry(sum, p[i]); // odd length: the last byte is a word's low byte
    return sum;
}

uint16_t Fold(uint64_t sum) {
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(sum);
}

} // namespace

uint16_t ComputeChecksum(const void* data, size_t length) {
    return uint16_t(~Fold(SumWords(static_cast<const uint8_t*>(data), length)));
}

uint32_t ComputeDataHash(const void* data, size_t length) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t h = 0;
    for (size_t i = 0; i < length; ++i) {
        h = (h << 4) + p[i];
        uint32_t g = h & 0xF0000000u;
        // The terminal shifts g as a signed value: bit 31 spreads into bits 8 to 31.
        if (g) h ^= g ^ uint32_t(int32_t(g) >> 24);
    }
    return h % 0xFEFFFFu;
}

PacketHeader ReadHeader(const uint8_t* packet) {
    return {LoadLE16(packet), LoadLE16(packet + 2), LoadLE16(packet + 4), LoadLE16(packet + 6)};
}

size_t BuildPacket(uint8_t* out, size_t capacity, uint16_t commandCode, uint16_t sessionId,
                   uint16_t replyNumber, const void* data, size_t dataLength) {
    if (capacity < kHeaderSize || dataLength > capacity - kHeaderSize) return 0;
    StoreLE16(out, commandCode);
    StoreLE16(out + 2, 0);
    StoreLE16(out + 4, sessionId);
    StoreLE16(out + 6, replyNumber);
    if (dataLength) std::memmove(out + kHeaderSize, data, dataLength);
    size_t length = kHeaderSize + dataLength;
    StoreLE16(out + 2, ComputeChecksum(out, length));
    return length;
}

bool VerifyPacket(uint8_t* packet, size_t length) {
    if (packet == nullptr || length < kHeaderSize) return false;
    uint16_t received = LoadLE16(packet + 2);
    StoreLE16(packet + 2, 0);
    return ComputeChecksum(packet, length) == received;
}

} // namespace qelvan
