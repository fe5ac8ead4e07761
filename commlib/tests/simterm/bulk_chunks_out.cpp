// Chunked replies, with the faults of their attempt.
#include "bulk_terminal_state.h"

#include "packet.h"
#include "simterm_state.h"

#include <algorithm>
#include <numeric>

namespace simterm::bulk {

namespace {

// The chunk packet's command word is not examined; 0 keeps a stray chunk from
// ever passing for an inline reply.
constexpr uint16_t kChunkCommand = 0;

bool Bit(uint64_t mask, int32_t i) {
    return i < 64 && (mask >> i) & 1u;
}

// One random fault for this attempt.
void AddChaos(State* s, SimBulkFaults* f, int32_t n) {
    if (!Roll(s)) return;
    uint64_t bit = uint64_t(1) << Pick(s, uint32_t(std::clamp(n, 1, 64)));
    switch (Pick(s, 5)) {
    case 0:
        f->drop |= bit;
        break;
    case 1:
        f->duplicate |= bit;
        break;
    case 2:
        f->corrupt |= bit;
        break;
    case 3:
        f->reverse = 1;
        break;
    default:
        f->staleNumber = 1;
        break;
    }
}

// The chunk's header is built now, its data copied only when read. The
// checksum adds the header's words to the data's sum: both begin on a word.
void SendChunk(State* s, const Bytes& owner, const uint8_t* bytes, size_t length, int32_t index,
               uint16_t number, bool corrupt) {
    uint8_t header[qelvan::kHeaderSize];
    qelvan::BuildPacket(header, sizeof header, kChunkCommand, uint16_t(index), number, nullptr, 0);
    uint32_t sum =
        uint16_t(~qelvan::LoadLE16(header + 2)) + uint32_t(uint16_t(~qelvan::ComputeChecksum(bytes, length)));
    sum = (sum & 0xFFFF) + (sum >> 16);
    qelvan::StoreLE16(header + 2, uint16_t(~sum));
    if (corrupt) header[2] ^= 0x10;
    EnqueueParts(s->term, header, sizeof header, bytes, length, owner, 0);
}

// A device event that happens to arrive in the middle of a transfer.
void MaybeEvent(State* s) {
    if (!Roll(s)) return;
    uint8_t data[4] = {1, 2, 3, 4};
    EnqueuePacket(s->term, qelvan::kDeviceEvent, uint16_t(Pick(s, 100)), 0, data, sizeof data, 0);
}

} // namespace

void SendChunked(State* s, const Bytes& owner, const uint8_t* bytes, size_t length, int32_t chunkSize,
                 uint16_t number) {
    const int32_t total = int32_t(length);
    const int32_t n = (total + chunkSize - 1) / chunkSize;
    SimBulkFaults f{};
    if (auto it = s->faults.find(++s->attempt); it != s->faults.end()) f = it->second;
    AddChaos(s, &f, n);

    uint8_t announce[8];
    qelvan::StoreLE32(announce, uint32_t(total));
    qelvan::StoreLE32(announce + 4, uint32_t(chunkSize));
    SendReply(s, qelvan::reply::kChunked, 0, number, announce, sizeof announce);

    std::vector<int32_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    if (f.reverse) std::reverse(order.begin(), order.end());
    const uint16_t carried = f.staleNumber ? uint16_t(number - 1) : number;
    for (int32_t i : order) {
        MaybeEvent(s);
        if (Bit(f.drop, i)) continue;
        size_t from = size_t(i) * size_t(chunkSize);
        size_t size = std::min(size_t(chunkSize), length - from);
        SendChunk(s, owner, bytes + from, size, i, carried, Bit(f.corrupt, i));
        if (Bit(f.duplicate, i)) SendChunk(s, owner, bytes + from, size, i, carried, false);
    }
}

} // namespace simterm::bulk
