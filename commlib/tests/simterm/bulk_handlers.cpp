// The bulk commands as the simulated terminal answers them.
#include "bulk_terminal_state.h"

#include "packet.h"
#include "simterm_state.h"

#include <algorithm>
#include <cstring>

using namespace simterm::bulk;
namespace cmd = qelvan::command;
namespace rep = qelvan::reply;

namespace {

// The data pointer aims into the packet the handler was given, so a Request must not outlive that
// call. Anything kept longer has to be copied, as OnChunk does.
struct Request {
    uint16_t command, number;
    const uint8_t* data;
    int32_t length;
};

// Reads the header without checking the length, so the packet must hold at least a whole header.
// The length returned counts only the bytes after it.
Request Parse(const uint8_t* packet, int32_t length) {
    qelvan::PacketHeader h = qelvan::ReadHeader(packet);
    return {h.command, h.replyNumber, packet + qelvan::kHeaderSize, length - int32_t(qelvan::kHeaderSize)};
}

// Echoes the request's number so the sender can match the reply. Callers hold s->mu, because
// SendReply may draw from the shared random generator.
void Answer(State* s, const Request& r, uint16_t code, const void* data = nullptr, size_t length = 0) {
    SendReply(s, code, 0, r.number, data, length);
}

// --- uploads ---

void SIMTERM_CALL OnAnnounce(void* ctx, SimTerm*, const uint8_t* packet, int32_t length) {
    auto* s = static_cast<State*>(ctx);
    Request r = Parse(packet, length);
    std::lock_guard<std::mutex> lock(s->mu);
    s->uploaded.clear();
    // A zero count also switches off the resend check in OnChunk, so a first chunk that happens to
    // reuse the old block's last number is not taken for a repeat.
    s->chunks = 0;
    // The total is only recorded for simterm_bulk_uploaded; OnChunk does not hold the block to it.
    s->announced = r.length >= 4 ? int32_t(qelvan::LoadLE32(r.data)) : 0;
    Answer(s, r, rep::kOk);
}

void SIMTERM_CALL OnChunk(void* ctx, SimTerm*, const uint8_t* packet, int32_t length) {
    auto* s = static_cast<State*>(ctx);
    Request r = Parse(packet, length);
    std::lock_guard<std::mutex> lock(s->mu);
    // Refused before anything changes, so the block stays as it was and the chunk can be sent
    // again.
    if (Roll(s)) return Answer(s, r, rep::kFailed);
    // A chunk sent again under the number it already carried replaces itself.
    if (s->chunks > 0 && r.number == s->lastChunkNumber) {
        // With 300 bytes in 3 chunks, the last of 100, a repeat cuts the block to 200 and 2; the
        // append below brings it back to 300 and 3.
        s->uploaded.resize(s->uploaded.size() - size_t(s->lastChunkLength));
        --s->chunks;
    }
    s->uploaded.insert(s->uploaded.end(), r.data, r.data + r.length);
    s->lastChunkLength = r.length;
    s->lastChunkNumber = r.number;
    ++s->chunks;
    Answer(s, r, rep::kChunkAccepted);
}

void SIMTERM_CALL OnHashQuery(void* ctx, SimTerm*, const uint8_t* packet, int32_t length) {
    auto* s = static_cast<State*>(ctx);
    Request r = Parse(packet, length);
    std::lock_guard<std::mutex> lock(s->mu);
    if (!s->hashQuery) return Answer(s, r, rep::kUnknownCommand);
    uint8_t hash[4];
    // Under chaos the hash is one too high although the stored bytes are right.
    qelvan::StoreLE32(hash,
                      qelvan::ComputeDataHash(s->uploaded.data(), s->uploaded.size()) + (Roll(s) ? 1 : 0));
    Answer(s, r, rep::kOk, hash, sizeof hash);
}

// Only acknowledges: s->buffer stays, and a range read after the release is still answered from
// it.
void SIMTERM_CALL OnRelease(void* ctx, SimTerm*, const uint8_t* packet, int32_t length) {
    auto* s = static_cast<State*>(ctx);
    std::lock_guard<std::mutex> lock(s->mu);
    Answer(s, Parse(packet, length), rep::kOk);
}

// --- reads ---

void SIMTERM_CALL OnServed(void* ctx, SimTerm*, const uint8_t* packet, int32_t length) {
    auto* s = static_cast<State*>(ctx);
    Request r = Parse(packet, length);
    std::lock_guard<std::mutex> lock(s->mu);
    // simterm_bulk_serve fills this entry before it installs the handler, so the lookup finds data
    // and does not insert an empty entry.
    const Served& d = s->served[r.command];
    if (d.inlineReply) return Answer(s, r, rep::kInline, d.data->data(), d.data->size());
    SendChunked(s, d.data, d.data->data(), d.data->size(), d.chunkSize, r.number);
}

void SIMTERM_CALL OnBufferRange(void* ctx, SimTerm*, const uint8_t* packet, int32_t length) {
    auto* s = static_cast<State*>(ctx);
    Request r = Parse(packet, length);
    std::lock_guard<std::mutex> lock(s->mu);
    if (r.length < 8) return Answer(s, r, rep::kFailed);
    // Read as signed 32-bit, then widened to 64, so the sum below cannot overflow. In 32 bits,
    // offset 2147483647 plus count 1 would not fit, and the range check could not be relied on.
    int64_t offset = int32_t(qelvan::LoadLE32(r.data)), count = int32_t(qelvan::LoadLE32(r.data + 4));
    if (offset < 0 || count < 0 || offset + count > int64_t(s->buffer->size()))
        return Answer(s, r, rep::kFailed);
    SendChunked(s, s->buffer, s->buffer->data() + offset, size_t(count), s->bufferChunk, r.number);
}

// The description of the prepared buffer, with an occasional lie under chaos.
std::vector<uint8_t> Describe(State* s, const Served& d, size_t rawLength) {
    // Byte 0 is the compression flag, bytes 1 to 4 the size as stored, 5 to 8 the raw size, 9 to
    // 12 the hash of the stored bytes, which are the compressed ones when compression is on.
    std::vector<uint8_t> desc(13);
    desc[0] = d.compress ? 1 : 0;
    qelvan::StoreLE32(desc.data() + 1, uint32_t(s->buffer->size()));
    qelvan::StoreLE32(desc.data() + 5, uint32_t(rawLength));
    qelvan::StoreLE32(desc.data() + 9, qelvan::ComputeDataHash(s->buffer->data(), s->buffer->size()));
    // Picks one of the three 4-byte fields, then one of its two low bytes. Picks of 2 and 1 give
    // index 10, the hash's second byte. The XOR value is 1 to 255, never 0, so the byte is sure to
    // change.
    if (Roll(s)) desc[1 + 4 * Pick(s, 3) + Pick(s, 2)] ^= uint8_t(1 + Pick(s, 255));
    return desc;
}

void SIMTERM_CALL OnPrepare(void* ctx, SimTerm*, const uint8_t* packet, int32_t length) {
    auto* s = static_cast<State*>(ctx);
    Request r = Parse(packet, length);
    std::lock_guard<std::mutex> lock(s->mu);
    // The wanted command sits at offset 1, hence the minimum of 3 bytes. Using find keeps an
    // unknown command from adding an entry.
    auto it = r.length >= 3 ? s->buffered.find(qelvan::LoadLE16(r.data + 1)) : s->buffered.end();
    if (it == s->buffered.end()) return Answer(s, r, rep::kUnknownCommand);
    // A fresh buffer: chunks still queued from the last one keep theirs.
    s->buffer = it->second.compress ? std::make_shared<std::vector<uint8_t>>(Compress(*it->second.data))
                                    : it->second.data;
    s->bufferChunk = it->second.chunkSize;
    std::vector<uint8_t> desc = Describe(s, it->second, it->second.data->size());
    // Damage after the hash was taken: an LZO stream damaged before it would
    // often still decompress, and nothing could tell. Only a compressed buffer
    // is damaged, and it is this request's own.
    if (it->second.compress && !s->buffer->empty() && Roll(s))
        (*s->buffer)[Pick(s, uint32_t(s->buffer->size()))] ^= 0x5A;
    Answer(s, r, rep::kOk, desc.data(), desc.size());
}

// The caller may free its memory once this returns. Null data or a length of zero or less gives an
// empty vector, not a null pointer, so handlers can dereference the result.
Bytes Copy(const void* data, int32_t length) {
    const auto* p = static_cast<const uint8_t*>(data);
    return std::make_shared<std::vector<uint8_t>>(length > 0 && p ? std::vector<uint8_t>(p, p + length)
                                                                  : std::vector<uint8_t>());
}

} // namespace

extern "C" {

void SIMTERM_CALL simterm_bulk_upload_sink(SimTerm* term, int32_t hashQuery) {
    State* s = Acquire(term);
    {
        std::lock_guard<std::mutex> lock(s->mu);
        // Set before the handlers go in, so the first hash query already sees the right setting.
        s->hashQuery = hashQuery != 0;
    }
    Install(s, cmd::kUploadAnnounce, OnAnnounce);
    Install(s, cmd::kUploadChunk, OnChunk);
    Install(s, cmd::kUploadHash, OnHashQuery);
    Install(s, cmd::kTransferEnd, OnRelease);
}

// Returns the block's full length, not the bytes copied: 300 bytes with a capacity of 100 copies
// 100 and returns 300. Capacity 0 therefore just asks for the size.
int32_t SIMTERM_CALL simterm_bulk_uploaded(SimTerm* term, void* out, int32_t capacity, int32_t* announced,
                                           int32_t* chunks) {
    State* s = Find(term);
    if (s == nullptr) return 0;
    std::lock_guard<std::mutex> lock(s->mu);
    // A negative capacity counts as 0; converted straight to size_t it would become huge and lift
    // the limit.
    size_t n = std::min(s->uploaded.size(), size_t(std::max(capacity, 0)));
    if (n && out) std::memcpy(out, s->uploaded.data(), n);
    if (announced) *announced = s->announced;
    if (chunks) *chunks = s->chunks;
    return int32_t(s->uploaded.size());
}

void SIMTERM_CALL simterm_bulk_serve(SimTerm* term, uint16_t command, const void* data, int32_t length,
                                     int32_t chunkSize, int32_t inlineReply) {
    State* s = Acquire(term);
    {
        std::lock_guard<std::mutex> lock(s->mu);
        // Replaces an earlier entry for the command. Unless the reply is inline, chunkSize must be
        // positive, because SendChunked divides by it.
        s->served[command] = {Copy(data, length), chunkSize, inlineReply != 0, false};
    }
    Install(s, command, OnServed);
}

void SIMTERM_CALL simterm_bulk_buffer(SimTerm* term, const void* data, int32_t length, int32_t chunkSize) {
    State* s = Acquire(term);
    {
        std::lock_guard<std::mutex> lock(s->mu);
        // OnPrepare writes the same field, so a later prepare command replaces this buffer.
        s->buffer = Copy(data, length);
        s->bufferChunk = chunkSize;
    }
    Install(s, cmd::kReadBufferRange, OnBufferRange);
}

void SIMTERM_CALL simterm_bulk_buffered(SimTerm* term, uint16_t command, const void* data, int32_t length,
                                        int32_t compress, int32_t chunkSize) {
    State* s = Acquire(term);
    {
        std::lock_guard<std::mutex> lock(s->mu);
        // Only registers the data; s->buffer changes when a prepare command names this command.
        s->buffered[command] = {Copy(data, length), chunkSize, false, compress != 0};
    }
    Install(s, cmd::kPrepareBufferedRead, OnPrepare);
    Install(s, cmd::kReadBufferRange, OnBufferRange);
    Install(s, cmd::kTransferEnd, OnRelease);
}

void SIMTERM_CALL simterm_bulk_faults(SimTerm* term, int32_t attempt, const SimBulkFaults* faults) {
    State* s = Find(term);
    if (s == nullptr) return;
    std::lock_guard<std::mutex> lock(s->mu);
    // The key is compared with a counter that all chunked replies of this terminal share and that
    // only rises, so an entry for an attempt already made has no effect. Null stores an entry
    // without faults.
    s->faults[attempt] = faults ? *faults : SimBulkFaults{};
}

void SIMTERM_CALL simterm_bulk_chaos(SimTerm* term, uint32_t seed, int32_t percent, int32_t silence) {
    State* s = Find(term);
    if (s == nullptr) return;
    std::lock_guard<std::mutex> lock(s->mu);
    s->chaos = percent > 0;
    s->percent = percent;
    s->silence = silence != 0;
    // Reseeding restarts the sequence, so the same requests in the same order meet the same
    // faults.
    s->rng.seed(seed);
}

} // extern "C"
