#include "bulk_adaptive.h"

#include <limits>

namespace qelvan {

int32_t GrowDataTimeout(int32_t dataTimeout) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    return dataTimeout > kMax - kDataTimeoutStep ? kMax : dataTimeout + kDataTimeoutStep;
}

bool DataTimeoutRecomputeDue(uint32_t acceptedChunks) {
    return acceptedChunks % 10 == 1;
}

int32_t RecomputeDataTimeout(int32_t dataTimeout, uint32_t elapsedMs, uint32_t acceptedChunks) {
    if (acceptedChunks == 0) return dataTimeout;
    uint32_t average = elapsedMs / acceptedChunks;
    uint32_t next = (average + uint32_t(dataTimeout) + 300u) / 2u;
    return next < uint32_t(kDataTimeoutFloor) ? kDataTimeoutFloor : int32_t(next);
}

int32_t StartingBlockSize(int32_t maxChunk, int32_t memoryChunk) {
    if (maxChunk <= memoryChunk) return maxChunk;
    return int32_t((int64_t(maxChunk) + memoryChunk) / 2);
}

bool BlockSizer::BlockFailed() {
    size_ /= 8;
    if (size_ >= kMinBlockSize) return true;
    if (budget_ == 0) return false;
    --budget_;
    size_ = kMinBlockSize;
    return true;
}

} // namespace qelvan
