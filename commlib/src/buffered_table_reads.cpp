#include "buffered_table_reads.h"

#include "memory_block_reads.h"
#include "bulk_description.h"
#include "download.h"
#include "lzo_decompress.h"
#include "packet.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace qelvan {

namespace {

constexpr int32_t kRequestArea = 1048;
constexpr int32_t kReleaseReplyCapacity = 1024;
constexpr int kDownloads = 5;
constexpr int32_t kBlockTries = 5;
constexpr int32_t kTableTimeoutMs = 1000;
constexpr int32_t kRefused = -100;

int32_t AddClamped(int32_t a, int32_t b) {
    return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

void Release(BulkLink& link, uint16_t* commandWord, uint8_t* area, int32_t timeoutMs) {
    *commandWord = command::kTransferEnd;
    link.Exchange(commandWord, area, kReleaseReplyCapacity, 0, timeoutMs, true, nullptr);
}

// The prepare's reply carried the data inline (1501): taken whole or refused;
// it is never cut.
int32_t TakeInlinePrepareReply(BulkLink& link, uint16_t* commandWord, const BufferedReadRequest& request) {
    const int32_t length = link.replyDataLength();
    if (length < 0 || length > request.capacity || length > link.recvBufferSize() - int32_t(kHeaderSize) ||
        (length > 0 && request.out == nullptr))
        return kRefused;
    if (length > 0) std::memcpy(request.out, link.recvBuffer() + kHeaderSize, size_t(length));
    *commandWord = reply::kOk;
    return length;
}

// Downloads into `target` until the hash matches, at most five times.
int32_t Download(BulkLink& link, const BufferDescription& d, const BufferedReadRequest& request,
                 uint8_t* target) {
    int32_t r = 0;
    for (int i = 0; i < kDownloads; ++i) {
        r = ReadMemory(link, command::kReadBufferRange, 0, d.downloadSize, request.maxChunk, kBlockTries,
                       target);
        if (r <= 0) return r;
        if (ComputeDataHash(target, size_t(d.downloadSize)) == d.hash) return r;
        r = 0;
    }
    return r;
}

// A compressed download larger than LZO can produce for the final size is a
// lie that would only make us allocate; it fails like a bad decompression.
std::unique_ptr<uint8_t[]> CompressedBuffer(const BufferDescription& d) {
    if (uint64_t(d.downloadSize) > LzoMaxCompressedSize(d.finalSize)) return nullptr;
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size_t(d.downloadSize)]);
}

int32_t FetchDescribed(BulkLink& link, uint16_t* commandWord, const BufferDescription& d,
                       const BufferedReadRequest& request, uint8_t* area) {
    if (!DescriptionFitsCapacity(d, request.capacity)) {
        Release(link, commandWord, area, request.timeoutMs);
        return kRefused;
    }
    std::unique_ptr<uint8_t[]> packed = d.compressed ? CompressedBuffer(d) : nullptr;
    uint8_t* target = d.compressed ? packed.get() : request.out;
    int32_t r = target ? Download(link, d, request, target) : 0;
    Release(link, commandWord, area, request.timeoutMs);
    // The data's length must be the final size: decompressed, or as
    // downloaded. Reporting a final size that the bytes do not have would hand
    // the caller unwritten or surplus bytes as data.
    int64_t delivered = d.downloadSize;
    if (r > 0 && d.compressed)
        delivered =
            LzoDecompress(packed.get(), size_t(d.downloadSize), request.out, size_t(request.capacity));
    if (delivered != int64_t(d.finalSize)) r = std::min(r, 0);
    return r > 0 ? int32_t(d.finalSize) : r;
}

int32_t ReadBuffered(BulkLink& link, uint16_t* commandWord, const BufferedReadRequest& request) {
    uint8_t area[kRequestArea] = {};
    BuildPrepareRequest(area, *commandWord, request.params, request.paramLength);
    *commandWord = command::kPrepareBufferedRead;
    link.Exchange(commandWord, area, kRequestArea, kPrepareRequestSize, AddClamped(request.timeoutMs, 4),
                  true, nullptr);
    if (*commandWord == reply::kInline) return TakeInlinePrepareReply(link, commandWord, request);
    if (*commandWord != reply::kOk) return -1;

    BufferDescription d;
    if (!ParseBufferDescription(area, std::min(link.replyDataLength(), kRequestArea), &d)) {
        // The terminal prepared something it did not describe: release it.
        Release(link, commandWord, area, request.timeoutMs);
        return 0;
    }
    if (d.finalSize == 0 || d.downloadSize <= 0) return 0;
    return FetchDescribed(link, commandWord, d, request, area);
}

} // namespace

int32_t ReadData2(BulkLink& link, uint16_t* commandWord, const BufferedReadRequest& request) {
    ReaderRearm rearm(link);
    return ReadBuffered(link, commandWord, request);
}

int32_t ReadTable(BulkLink& link, int32_t tableId, int32_t maxChunk, uint8_t* out, int32_t capacity) {
    uint8_t id = uint8_t(tableId);
    if (capacity >= 1 && out != nullptr) out[0] = id;
    uint16_t word = command::kReadTable;
    BufferedReadRequest request{&id, 1, out, capacity, maxChunk, kTableTimeoutMs};
    return ReadData2(link, &word, request);
}

int32_t ReadAny(BulkLink& link, uint16_t* commandWord, uint8_t* data, int32_t capacity, int32_t paramLength,
                int32_t maxChunk, int32_t timeoutMs) {
    const uint16_t command = *commandWord;
    DownloadRequest chunked{data, paramLength, data, capacity, std::max(capacity, 0), true, timeoutMs};
    if (!IsBufferedReadCommand(command)) return ReadData1(link, commandWord, chunked);

    BufferedReadRequest buffered{data,     paramLength, data, capacity, BufferedReadMaxChunk(maxChunk),
                                 timeoutMs};
    int32_t r = ReadData2(link, commandWord, buffered);
    if (*commandWord == reply::kUnknownCommand) {
        *commandWord = command;
        return ReadData1(link, commandWord, chunked);
    }
    return *commandWord == reply::kFailed ? 0 : r;
}

} // namespace qelvan
