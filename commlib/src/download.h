// Chunked downloads: a command whose answer is a block of data, delivered
// inline (1501) or announced (1500: total and chunk size) and sent as chunk
// packets that are read straight from the transport while the reader thread
// stays paused. With verification each chunk's checksum is checked and up to
// six attempts are made; chunks verified in one attempt count in the next.
#pragma once

#include "bulk_link.h"

#include <cstdint>

namespace qelvan {

constexpr int32_t kMaxParamBytes = 1024;

// Results of an attempt that failed on its chunk packets; the command word is
// then -5 (sentinel::kChunkedReadFailed).
namespace chunk_failure {
constexpr int32_t kDamaged = -2;    // a chunk failed its checksum
constexpr int32_t kOutside = -3;    // a chunk would end past the total + 8 bytes, or past the capacity
constexpr int32_t kMissing = -4;    // no more packets came while chunks were missing
constexpr int32_t kIncomplete = -5; // verified: n + 1 packets without a complete set; else no chunk 0
} // namespace chunk_failure

struct DownloadRequest {
    const uint8_t* params = nullptr; // `paramLength` bytes sent with the command
    int32_t paramLength = 0;         // 0 to 1024
    uint8_t* out = nullptr;          // where the data goes
    int32_t capacity = 0;            // the capacity the protocol rules see
    int32_t writeLimit = 0;          // bytes that may really be written at `out`
    bool verify = false;
    int32_t timeoutMs = 0;
};

// Leaves the last attempt's reply code or sentinel in `commandWord` and
// returns its result: the bytes delivered when the word is 2000, else 0 or a
// chunk_failure value. Parameter lengths outside 0..1024 give -3 and 0, unsent.
int32_t ReadData1(BulkLink& link, uint16_t* commandWord, const DownloadRequest& request);

} // namespace qelvan
