#include "upload.h"

#include "bulk_adaptive.h"
#include "packet.h"

#include <algorithm>

namespace qelvan {

namespace {

constexpr int kChunkTries = 5;
constexpr int32_t kAnnounceReplyCapacity = 16;
constexpr int32_t kReleaseTimeoutMs = 3000;

bool ChunkAccepted(uint16_t word) {
    return word == reply::kOk || word == reply::kChunkAccepted || word == reply::kDoneAlt;
}

bool Announce(BulkLink& link, int32_t length, int32_t timeoutMs) {
    uint8_t area[kAnnounceReplyCapacity] = {};
    StoreLE32(area, uint32_t(length));
    uint16_t word = command::kUploadAnnounce;
    link.Exchange(&word, area, kAnnounceReplyCapacity, 4, timeoutMs, false, nullptr);
    return word == reply::kOk;
}

enum class ChunkOutcome { Accepted, Abandoned };

ChunkOutcome SendChunk(BulkLink& link, const uint8_t* chunk, int32_t length) {
    for (int attempt = 1;; ++attempt) {
        const uint16_t number = link.replyNumber();
        uint16_t word = command::kUploadChunk;
        int32_t timeouts = 0;
        link.Exchange(&word, const_cast<uint8_t*>(chunk), 0, length, link.dataTimeout(), true, &timeouts);
        if (timeouts > 0) {
            link.setDataTimeout(GrowDataTimeout(link.dataTimeout()));
            if (link.dataTimeout() >= kDataTimeoutGiveUp && word == sentinel::kNoReply)
                return ChunkOutcome::Abandoned;
        }
        if (ChunkAccepted(word)) return ChunkOutcome::Accepted;
        if (attempt == kChunkTries) return ChunkOutcome::Abandoned;
        // Send the chunk again under the number it went out with. An exchange
        // that sent nothing did not advance it, and stepping back then would
        // reuse the previous chunk's number.
        link.setReplyNumber(number);
    }
}

int32_t Clamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int32_t Release(BulkLink& link, uint16_t* commandWord) {
    *commandWord = command::kTransferEnd;
    int32_t result = link.SendCommand(commandWord, nullptr, 0, 0, kReleaseTimeoutMs);
    if (*commandWord == reply::kOk) return result;
    *commandWord = command::kTransferEnd;
    result = link.SendCommand(commandWord, nullptr, 0, 0, kReleaseTimeoutMs);
    *commandWord = reply::kOk;
    return result;
}

} // namespace

int32_t SendData(BulkLink& link, const uint8_t* data, int32_t length, int32_t timeoutMs) {
    ReaderRearm rearm(link);
    if (length > 0 && data == nullptr) return 0;
    const uint32_t start = link.TickCount();
    if (link.dataTimeout() == 0) link.setDataTimeout(timeoutMs);
    int32_t remaining = length;
    if (!Announce(link, length, timeoutMs) || length <= 0) return remaining == 0 ? 1 : 0;

    const int32_t maxChunk = link.recvBufferSize() - int32_t(kHeaderSize);
    uint32_t accepted = 0;
    while (remaining > 0) {
        const int32_t chunk = std::min(maxChunk, remaining);
        if (SendChunk(link, data + (length - remaining), chunk) == ChunkOutcome::Abandoned) break;
        if (DataTimeoutRecomputeDue(++accepted))
            link.setDataTimeout(RecomputeDataTimeout(link.dataTimeout(), link.TickCount() - start, accepted));
        remaining -= chunk;
    }
    return remaining == 0 ? 1 : 0;
}

int32_t SendCommandWithData(BulkLink& link, uint16_t* commandWord, const uint8_t* data, int32_t dataLength,
                            const uint8_t* param, int32_t paramLength, int32_t timeoutMs) {
    if (paramLength < 0 || (paramLength > 0 && param == nullptr)) {
        *commandWord = sentinel::kTooLarge;
        return 0;
    }
    const uint32_t hash = dataLength > 0 && data ? ComputeDataHash(data, size_t(dataLength)) : 0;
    if (!SendData(link, data, dataLength, timeoutMs)) {
        *commandWord = sentinel::kNoReply;
        return 0;
    }

    uint8_t terminalHash[4] = {};
    uint16_t hashWord = command::kUploadHash;
    link.SendCommand(&hashWord, terminalHash, 4, 0, timeoutMs);
    const bool verified = hashWord == reply::kOk && LoadLE32(terminalHash) == hash;
    if (!verified && hashWord != reply::kUnknownCommand) return 0;

    int32_t result = link.SendCommand(commandWord, const_cast<uint8_t*>(param), 0, paramLength,
                                      Clamp32(int64_t(timeoutMs) * 4));
    if (*commandWord != reply::kOk && *commandWord != reply::kDoneAlt) return result;
    return Release(link, commandWord);
}

} // namespace qelvan
