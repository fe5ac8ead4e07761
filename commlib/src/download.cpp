#include "download.h"

#include "bulk_chunks.h"
#include "bulk_fault_guard.h"
#include "packet.h"

#include <algorithm>
#include <cstring>

namespace qelvan {

namespace {

constexpr int32_t kRequestArea = 4096;
constexpr int32_t kReplyCapacity = 1032;
constexpr int32_t kSmallRead = 1032;
constexpr int32_t kDrainTimeoutMs = 200;
constexpr int32_t kSettleTimeoutMs = 100;
constexpr int kVerifiedAttempts = 6;

struct Outcome {
    uint16_t word;
    int32_t result;
};

// One attempt: the chunk packets of an announced download.
class ChunkReception {
  public:
    ChunkReception(BulkLink& link, const DownloadRequest& request, const ChunkAnnouncement& a,
                   ChunkLedger& ledger, uint16_t number)
        : link_(link), request_(request), a_(a), ledger_(ledger), number_(number) {
        std::memset(own_, 0, sizeof own_);
    }

    Outcome Run() {
        Outcome o = Read();
        if (faulted_) return {sentinel::kChunkedReadFailed, 0};
        return request_.verify ? VerdictVerified(o) : VerdictPlain(o);
    }

  private:
    bool Complete() const {
        return AllChunksReceived(ledger_.flags(), request_.verify ? own_ : nullptr, a_.count);
    }

    Outcome Read();
    enum class Step { Next, Stop, Fail };
    Step Take(int32_t length, Outcome* o);
    Outcome VerdictPlain(Outcome o) const;
    Outcome VerdictVerified(Outcome o);

    BulkLink& link_;
    const DownloadRequest& request_;
    const ChunkAnnouncement& a_;
    ChunkLedger& ledger_;
    const uint16_t number_;
    uint8_t own_[kMaxChunks];
    int32_t counted_ = 0;
    bool sawChunkZero_ = false;
    bool faulted_ = false;
};

Outcome ChunkReception::Read() {
    Outcome o{sentinel::kChunkedReadFailed, 0};
    const int32_t timeout = request_.timeoutMs / 3;
    while (counted_ < a_.count + 1) {
        int32_t length = link_.ReadPacket(link_.recvBufferSize(), timeout);
        if (length <= 0) {
            o = Complete() ? Outcome{reply::kOk, a_.total}
                           : Outcome{sentinel::kChunkedReadFailed, chunk_failure::kMissing};
            break;
        }
        if (Take(length, &o) != Step::Next) break;
    }
    return o;
}

ChunkReception::Step ChunkReception::Take(int32_t length, Outcome* o) {
    uint8_t* packet = link_.recvBuffer();
    if (length < int32_t(kHeaderSize) || length > link_.recvBufferSize()) return Step::Next;
    const PacketHeader h = ReadHeader(packet);
    if (h.replyNumber != number_) return Step::Next;
    const int32_t index = h.sessionId;
    const int32_t dataLength = length - int32_t(kHeaderSize);
    if (index == 0) sawChunkZero_ = true;
    if (!ChunkFits(index, a_.chunkSize, dataLength, a_.total, request_.capacity, request_.writeLimit)) {
        *o = {sentinel::kChunkedReadFailed, chunk_failure::kOutside};
        return Step::Fail;
    }
    if (request_.verify) {
        if (!VerifyPacket(packet, size_t(length))) {
            *o = {sentinel::kChunkedReadFailed, chunk_failure::kDamaged};
            return Step::Fail;
        }
        if (index < a_.count) own_[index] = 1;
    }
    if (!GuardedCopy(request_.out + int64_t(index) * a_.chunkSize, packet + kHeaderSize,
                     size_t(dataLength))) {
        faulted_ = true;
        return Step::Fail;
    }
    ++counted_;
    if (index == a_.count - 1 && (!request_.verify || Complete())) return Step::Stop;
    return Step::Next;
}

Outcome ChunkReception::VerdictPlain(Outcome o) const {
    if (counted_ > 0 && sawChunkZero_) return {reply::kOk, a_.total};
    return {sentinel::kChunkedReadFailed, o.result < 0 ? o.result : chunk_failure::kIncomplete};
}

Outcome ChunkReception::VerdictVerified(Outcome o) {
    if (o.result == a_.total || Complete()) {
        link_.ReadPacket(kSmallRead, kSettleTimeoutMs);
        return {reply::kOk, a_.total};
    }
    o = {sentinel::kChunkedReadFailed, o.result < 0 ? o.result : chunk_failure::kIncomplete};
    if (ledger_.Merge(a_, own_)) o = {reply::kOk, a_.total};
    return o;
}

// The read command's reply carried the data inline (1501): copied whole into
// the caller's buffer, or refused (the word stays 1501) when it does not fit.
Outcome TakeInlineReadReply(BulkLink& link, const DownloadRequest& request) {
    const int32_t length = link.replyDataLength();
    const bool fits = length <= link.recvBufferSize() - int32_t(kHeaderSize) &&
                      InlineReplyFits(request.capacity, length, request.writeLimit);
    if (fits) {
        if (!GuardedCopy(request.out, link.recvBuffer() + kHeaderSize, size_t(length)))
            return {sentinel::kChunkedReadFailed, 0};
        return {reply::kOk, length};
    }
    while (link.ReadPacket(kSmallRead, kSettleTimeoutMs) > 0)
        link.Pause(1);
    return {reply::kInline, 0};
}

Outcome TakeAnnounced(BulkLink& link, const DownloadRequest& request, const uint8_t* area,
                      ChunkLedger& ledger, uint16_t number) {
    ChunkAnnouncement a;
    const int32_t dataLength = std::min(link.replyDataLength(), kReplyCapacity);
    // The ledger hears of every announcement before its size is judged, so that
    // flags of an earlier one never count for a later attempt.
    if (!ParseAnnouncement(area, dataLength, &a)) {
        ledger.Forget();
        return {sentinel::kChunkedReadFailed, 0};
    }
    ledger.Announce(a);
    if (request.capacity < a.total || a.total > request.writeLimit) return {sentinel::kChunkedReadFailed, 0};
    ChunkReception reception(link, request, a, ledger, number);
    return reception.Run();
}

Outcome ReadBulkAttempt(BulkLink& link, uint16_t word, uint8_t* area, const DownloadRequest& request,
                        ChunkLedger& ledger) {
    const uint16_t number = link.replyNumber();
    link.Exchange(&word, area, kReplyCapacity, request.paramLength, request.timeoutMs, true, nullptr);
    Outcome o{word, 0};
    if (word == reply::kChunked)
        o = TakeAnnounced(link, request, area, ledger, number);
    else if (word == reply::kInline)
        o = TakeInlineReadReply(link, request);
    else if (word != reply::kFailed)
        o = {sentinel::kNoReply, 0};
    while (link.ReadPacket(kSmallRead, kDrainTimeoutMs) > 0) {
    }
    link.RearmReader();
    return o;
}

} // namespace

int32_t ReadData1(BulkLink& link, uint16_t* commandWord, const DownloadRequest& request) {
    if (request.paramLength < 0 || request.paramLength > kMaxParamBytes ||
        (request.paramLength > 0 && request.params == nullptr)) {
        *commandWord = sentinel::kTooLarge;
        return 0;
    }
    FaultGuardScope guard;
    uint8_t saved[kMaxParamBytes];
    if (!GuardedCopy(saved, request.params, size_t(request.paramLength))) {
        *commandWord = sentinel::kChunkedReadFailed;
        return 0;
    }
    ChunkLedger ledger;
    Outcome o{*commandWord, 0};
    for (int left = request.verify ? kVerifiedAttempts : 1; left > 0; --left) {
        uint8_t area[kRequestArea];
        std::memcpy(area, saved, size_t(request.paramLength));
        o = ReadBulkAttempt(link, *commandWord, area, request, ledger);
        if (o.word == reply::kFailed || (o.word == reply::kOk && o.result >= 0)) break;
    }
    *commandWord = o.word;
    return o.result;
}

} // namespace qelvan
