#include "bulk_chunks.h"

#include "packet.h"

#include <cstring>

namespace qelvan {

bool ParseAnnouncement(const uint8_t* data, int32_t dataLength, ChunkAnnouncement* out) {
    if (data == nullptr || dataLength < 8) return false;
    int32_t total = int32_t(LoadLE32(data));
    int32_t chunkSize = int32_t(LoadLE32(data + 4));
    if (total < 0 || chunkSize <= 0) return false;
    // 64-bit so that a total near 2^31 cannot overflow the rounding.
    int64_t count = (int64_t(total) + chunkSize - 1) / chunkSize;
    if (count > kMaxChunks) return false;
    *out = {total, chunkSize, int32_t(count)};
    return true;
}

bool AllChunksFlagged(const uint8_t* flags, int32_t n) {
    if (flags == nullptr) return true;
    for (int32_t i = 0; i < n; ++i)
        if (!flags[i]) return false;
    return true;
}

bool AllChunksReceived(const uint8_t* ledger, const uint8_t* own, int32_t n) {
    if (ledger == nullptr) return AllChunksFlagged(own, n);
    if (own == nullptr) return true;
    for (int32_t i = 0; i < n; ++i)
        if (!ledger[i] && !own[i]) return false;
    return true;
}

bool ChunkFits(int32_t index, int32_t chunkSize, int32_t dataLength, int32_t total, int32_t capacity,
               int32_t writeLimit) {
    if (index < 0 || chunkSize <= 0 || dataLength < 0) return false;
    int64_t end = int64_t(index) * chunkSize + dataLength;
    return end <= int64_t(total) + kChunkTolerance && end <= capacity && end <= writeLimit;
}

bool InlineReplyFits(int32_t capacity, int32_t dataLength, int32_t writeLimit) {
    return dataLength >= 0 && int64_t(capacity) == int64_t(dataLength) + kInlineCapacitySlack &&
           dataLength <= writeLimit;
}

ChunkLedger::ChunkLedger() {
    std::memset(flags_, 0, sizeof flags_);
}

bool ChunkLedger::Matches(const ChunkAnnouncement& a) const {
    return rememberedTotal_ == 0 || (rememberedTotal_ == a.total && rememberedChunkSize_ == a.chunkSize);
}

void ChunkLedger::Announce(const ChunkAnnouncement& a) {
    if (!Matches(a)) Forget();
}

void ChunkLedger::Forget() {
    rememberedTotal_ = 0;
    rememberedChunkSize_ = 0;
    std::memset(flags_, 0, sizeof flags_);
}

bool ChunkLedger::Merge(const ChunkAnnouncement& a, const uint8_t* own) {
    if (!Matches(a)) return false;
    for (int32_t i = 0; i < a.count; ++i)
        if (own[i]) flags_[i] = 1;
    if (AllChunksFlagged(flags_, a.count)) return true;
    rememberedTotal_ = a.total;
    rememberedChunkSize_ = a.chunkSize;
    return false;
}

} // namespace qelvan
