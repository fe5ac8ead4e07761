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

void SendChunk(State* s, const uint8_t* bytes, size_t length, int32_t index, uint16_t number, bool corrupt) {
    std::vector<uint8_t> packet(qelvan::kHeaderSize + length);
    qelvan::BuildPacket(packet.data(), packet.size(), kChunkCommand, uint16_t(index), number, bytes, length);
    if (corrupt) packet[2] ^= 0x10;
    Enqueue(s->term, packet.data(), packet.size(), 0);
}

// A device event that happens to arrive in the middle of a transfer.
void MaybeEvent(State* s) {
    if (!Roll(s)) return;
    uint8_t data[4] = {1, 2, 3, 4};
    EnqueuePacket(s->term, qelvan::kDeviceEvent, uint16_t(Pick(s, 100)), 0, data, sizeof data, 0);
}

} // namespace

void SendChunked(State* s, const std::vector<uint8_t>& bytes, int32_t chunkSize, uint16_t number) {
    const int32_t total = int32_t(bytes.size());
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
        size_t length = std::min(size_t(chunkSize), bytes.size() - from);
        SendChunk(s, bytes.data() + from, length, i, carried, Bit(f.corrupt, i));
        if (Bit(f.duplicate, i)) SendChunk(s, bytes.data() + from, length, i, carried, false);
    }
}

} // namespace simterm::bulk
