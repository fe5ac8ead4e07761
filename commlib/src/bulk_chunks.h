// Chunk bookkeeping of a chunked download.
//
// A terminal answers a read with 1500 and two signed 32-bit little-endian
// values, the total length and the chunk size, then sends the chunks as
// packets whose `sessionId` word is the chunk index. With verification every
// chunk verified is flagged; the flags of failed attempts are merged into the
// call's ledger so that a download can complete across attempts.
#pragma once

#include <cstdint>

namespace qelvan {

constexpr int32_t kMaxChunks = 2048;           // size of the call's flag array
constexpr int32_t kChunkTolerance = 8;         // bytes a final chunk may reach past the total
constexpr int32_t kInlineCapacitySlack = 1024; // capacity must be the inline length + this

struct ChunkAnnouncement {
    int32_t total = 0;
    int32_t chunkSize = 0;
    int32_t count = 0; // number of chunks, (total + chunkSize - 1) / chunkSize
};

// Reads the announcement from a 1500 reply's data. False when it cannot be
// tracked safely: fewer than 8 data bytes, a chunk size of 0 or less, a
// negative total or more than kMaxChunks chunks.
bool ParseAnnouncement(const uint8_t* data, int32_t dataLength, ChunkAnnouncement* out);

// True when `flags` is absent, n is 0, or all n flags are set.
bool AllChunksFlagged(const uint8_t* flags, int32_t n);

// True when every chunk below n is flagged in `ledger` or `own`.
bool AllChunksReceived(const uint8_t* ledger, const uint8_t* own, int32_t n);

// Whether a chunk's data may be placed: it may end at most kChunkTolerance
// bytes past the total, never past `capacity`, and never past `writeLimit`,
// the bytes that may really be written at the output.
bool ChunkFits(int32_t index, int32_t chunkSize, int32_t dataLength, int32_t total, int32_t capacity,
               int32_t writeLimit);

// An inline reply is taken only when the capacity is its length + 1024 and the
// output can hold it.
bool InlineReplyFits(int32_t capacity, int32_t dataLength, int32_t writeLimit);

// The flags of one download call, kept across its attempts.
class ChunkLedger {
  public:
    ChunkLedger();

    // A new announcement: a total or chunk size other than the remembered one
    // forgets every flag, since flag i then stands for other bytes.
    void Announce(const ChunkAnnouncement& a);

    // An announcement that cannot be tracked: it differs from any remembered
    // one (or is too short to tell), so every flag is forgotten.
    void Forget();

    // Merges an attempt's own flags when its total is the remembered one (or
    // none is remembered). Returns true when the ledger then holds every chunk;
    // otherwise the total is remembered.
    bool Merge(const ChunkAnnouncement& a, const uint8_t* own);

    const uint8_t* flags() const { return flags_; }
    int32_t rememberedTotal() const { return rememberedTotal_; }

  private:
    bool Matches(const ChunkAnnouncement& a) const;

    uint8_t flags_[kMaxChunks];
    int32_t rememberedTotal_ = 0;
    int32_t rememberedChunkSize_ = 0;
};

} // namespace qelvan
