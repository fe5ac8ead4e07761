#include "memory_block_reads.h"

#include "bulk_adaptive.h"
#include "download.h"
#include "packet.h"

#include <algorithm>

namespace qelvan {

namespace {

constexpr int32_t kBlockTimeoutMs = 32000;

enum class Block { Read, Failed, Ended };

// One block: `tries` verified downloads. The capacity of block + 1024 lets an
// inline reply through exactly when it carries the whole block; nothing is
// ever written past the block itself.
Block ReadMemoryBlock(BulkLink& link, int32_t commandCode, int32_t offset, int32_t blockLength, int32_t tries,
                      uint8_t* out) {
    uint8_t params[8];
    StoreLE32(params, uint32_t(offset));
    StoreLE32(params + 4, uint32_t(blockLength));
    DownloadRequest request;
    request.params = params;
    request.paramLength = 8;
    request.out = out;
    request.capacity = int32_t(std::min<int64_t>(int64_t(blockLength) + 1024, INT32_MAX));
    request.writeLimit = blockLength;
    request.verify = true;
    request.timeoutMs = kBlockTimeoutMs;
    for (int32_t t = 0; t < tries; ++t) {
        uint16_t word = uint16_t(commandCode);
        ReadData1(link, &word, request);
        if (word == reply::kOk) return Block::Read;
        if (word != sentinel::kChunkedReadFailed && word != sentinel::kTooLarge && word != reply::kInline)
            return Block::Ended;
    }
    return Block::Failed;
}

bool ArgumentsUsable(int32_t offset, int32_t length, int32_t maxChunk, const uint8_t* out) {
    if (maxChunk <= 0 || length < 0) return false;
    if (length > 0 && out == nullptr) return false;
    return int64_t(offset) + length <= INT32_MAX;
}

} // namespace

int32_t ReadMemory(BulkLink& link, int32_t commandCode, int32_t offset, int32_t length, int32_t maxChunk,
                   int32_t tries, uint8_t* out) {
    if (!ArgumentsUsable(offset, length, maxChunk, out)) return memory_read_failure::kKeptFailing;
    if (link.memoryChunk() == 0) link.setMemoryChunk(maxChunk);
    BlockSizer sizer(StartingBlockSize(maxChunk, link.memoryChunk()));
    if (length == 0) return 0;

    int32_t done = 0;
    while (done < length) {
        const int32_t block = std::min(sizer.size(), length - done);
        switch (ReadMemoryBlock(link, commandCode, offset + done, block, tries, out + done)) {
        case Block::Read:
            done += block;
            link.setMemoryChunk(sizer.size());
            sizer.BlockRead();
            break;
        case Block::Ended:
            return memory_read_failure::kEnded;
        case Block::Failed:
            if (!sizer.BlockFailed()) return memory_read_failure::kKeptFailing;
            break;
        }
    }
    return done;
}

} // namespace qelvan
