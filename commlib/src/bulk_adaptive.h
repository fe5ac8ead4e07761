// The adaptive settings of bulk transfers: the per-chunk reply time-out of
// uploads (`dataTimeout`) and the block size of buffer reads (`memoryChunk`).
// Both live in the session and carry over from one transfer to the next.
#pragma once

#include <cstdint>

namespace qelvan {

// Uploads: a chunk exchange in which a reply wait ran out adds this.
constexpr int32_t kDataTimeoutStep = 500;
// Uploads: an exchange without any reply at this time-out or above abandons.
constexpr int32_t kDataTimeoutGiveUp = 5000;
constexpr int32_t kDataTimeoutFloor = 150;

int32_t GrowDataTimeout(int32_t dataTimeout);

// The time-out is re-derived after the 1st, 11th, 21st ... accepted chunk.
bool DataTimeoutRecomputeDue(uint32_t acceptedChunks);

// The average time per accepted chunk, averaged with the old value and a
// 300 ms margin, in unsigned arithmetic as the terminals expect; never below 150.
int32_t RecomputeDataTimeout(int32_t dataTimeout, uint32_t elapsedMs, uint32_t acceptedChunks);

// Buffer reads: blocks never shrink below this except as the first size.
constexpr int32_t kMinBlockSize = 1024;
constexpr int32_t kBlockBudget = 10;

// Starts at `maxChunk`, or half-way back to it from the size that last worked.
int32_t StartingBlockSize(int32_t maxChunk, int32_t memoryChunk);

// The block size of one read and the failures it may still take at the floor.
class BlockSizer {
  public:
    explicit BlockSizer(int32_t start) : size_(start) {}

    int32_t size() const { return size_; }
    int32_t budget() const { return budget_; }

    void BlockRead() { budget_ = kBlockBudget; }

    // A block failed every try: shrink by 8, to no less than 1024. False when
    // the budget is spent and the read must end.
    bool BlockFailed();

  private:
    int32_t size_;
    int32_t budget_ = kBlockBudget;
};

} // namespace qelvan
