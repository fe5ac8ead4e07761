// Fuzz target: one bulk transfer per input, its parameters and every answer of
// the terminal taken from the input. Output buffers are exactly the size the
// caller declares, so AddressSanitizer sees any byte written past them.
#include "memory_block_reads.h"
#include "buffered_table_reads.h"
#include "download.h"
#include "fuzz_link.h"
#include "lzo_decompress.h"
#include "packet.h"
#include "upload.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace qelvan;
using fuzz::FuzzLink;
using fuzz::Input;

namespace {

constexpr uint32_t kMaxBuffer = 1 << 18;

struct Params {
    int32_t capacity, paramLength, maxChunk, offset;
    uint16_t command;
    bool verify;
};

Params Read(Input& in) {
    Params p;
    p.capacity = int32_t(in.Int() % (kMaxBuffer + 1)) - int32_t(in.Byte() == 0xFF); // sometimes -1
    p.paramLength = int32_t(in.Word() % 1100) - 8;
    p.maxChunk = int32_t(in.Int() % (kMaxBuffer + 1)) - 4;
    p.offset = int32_t(in.Int());
    p.command = in.Word();
    p.verify = in.Byte() & 1;
    return p;
}

std::unique_ptr<uint8_t[]> Buffer(int32_t size) {
    return std::make_unique<uint8_t[]>(size_t(size > 0 ? size : 0));
}

// Records of the terminal's answers as FuzzLink reads them.
void AddReply(std::vector<uint8_t>& s, uint16_t code, const uint8_t* data, size_t n) {
    s.insert(s.end(), {0, uint8_t(code), uint8_t(code >> 8), uint8_t(n), uint8_t(n >> 8)});
    s.insert(s.end(), data, data + n);
}
void AddPacket(std::vector<uint8_t>& s, uint16_t index, const uint8_t* data, size_t n) {
    const size_t length = kHeaderSize + n;
    s.insert(s.end(), {3, uint8_t(length), uint8_t(length >> 8), 0, 0, 0, 0, uint8_t(index),
                       uint8_t(index >> 8), 0, 0});
    s.insert(s.end(), data, data + n);
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out(LzoMaxCompressedSize(raw.size())), work(LZO1X_1_MEM_COMPRESS);
    lzo_uint n = out.size();
    if (lzo_init() != LZO_E_OK ||
        lzo1x_1_compress(raw.data(), raw.size(), out.data(), &n, work.data()) != LZO_E_OK)
        return {};
    out.resize(n);
    return out;
}

// A well-formed compressed buffered read of the input's bytes, then damaged
// where the input says: the stream (before or after its hash was taken), the
// description, the chunks. Reaches the decompression that random answers
// cannot, since they rarely match a data hash.
void StructuredBufferedRead(Input& in) {
    const int32_t chunk = 64 + in.Byte() * 4;
    const size_t damage = in.Byte() % 4;
    std::vector<uint8_t> edits(damage * 3);
    edits.resize(in.Take(edits.data(), edits.size()));
    std::vector<uint8_t> raw(std::min<size_t>(in.Word(), 60000));
    raw.resize(in.Take(raw.data(), raw.size()));
    std::vector<uint8_t> packed = Compress(raw);
    if (raw.empty() || packed.empty()) return;
    const bool beforeHash = edits.size() >= 3 && (edits[0] & 1);
    if (beforeHash) packed[(edits[1] | edits[2] << 8) % packed.size()] ^= uint8_t(edits[0] | 1);

    uint8_t desc[13] = {1};
    StoreLE32(desc + 1, uint32_t(packed.size()));
    StoreLE32(desc + 5, uint32_t(raw.size()));
    StoreLE32(desc + 9, ComputeDataHash(packed.data(), packed.size()));
    uint8_t announce[8];
    StoreLE32(announce, uint32_t(packed.size()));
    StoreLE32(announce + 4, uint32_t(chunk));
    std::vector<uint8_t> script;
    AddReply(script, reply::kOk, desc, sizeof desc);
    AddReply(script, reply::kChunked, announce, sizeof announce);
    for (size_t at = 0, i = 0; at < packed.size(); at += size_t(chunk), ++i)
        AddPacket(script, uint16_t(i), packed.data() + at, std::min(size_t(chunk), packed.size() - at));
    for (size_t e = beforeHash ? 3 : 0; e + 3 <= edits.size(); e += 3)
        script[(edits[e + 1] | edits[e + 2] << 8) % script.size()] ^= uint8_t(edits[e] | 1);

    Input answers(script.data(), script.size());
    FuzzLink link(answers, 65536);
    auto out = Buffer(int32_t(raw.size()));
    uint16_t word = 9;
    BufferedReadRequest r{nullptr, 0, out.get(), int32_t(raw.size()), int32_t(packed.size()), 1000};
    if (ReadData2(link, &word, r) == int32_t(raw.size()) && !beforeHash && damage == 0 &&
        !std::equal(raw.begin(), raw.end(), out.get()))
        __builtin_trap(); // an undamaged read must deliver the data
}

void Decompress(Input& in, const Params& p) {
    std::vector<uint8_t> stream(in.Word());
    stream.resize(in.Take(stream.data(), stream.size()));
    auto out = Buffer(p.capacity);
    LzoDecompress(stream.data(), stream.size(), out.get(), size_t(std::max(p.capacity, 0)));
}

void Run(Input& in, FuzzLink& link) {
    const uint8_t op = in.Byte();
    const Params p = Read(in);
    auto out = Buffer(std::max(p.capacity, p.paramLength));
    uint16_t word = p.command;
    switch (op % 8) {
    case 6:
        StructuredBufferedRead(in);
        break;
    case 7:
        Decompress(in, p);
        break;
    case 0: {
        DownloadRequest r{out.get(), p.paramLength, out.get(), p.capacity, std::max(p.capacity, 0), p.verify,
                          900};
        ReadData1(link, &word, r);
        break;
    }
    case 1:
        ReadMemory(link, 1504, p.offset, p.capacity, p.maxChunk, 1 + in.Byte() % 3, out.get());
        break;
    case 2: {
        BufferedReadRequest r{out.get(), p.paramLength, out.get(), p.capacity, p.maxChunk, 1000};
        ReadData2(link, &word, r);
        break;
    }
    case 3:
        ReadTable(link, p.offset, p.maxChunk, out.get(), p.capacity);
        break;
    case 4:
        ReadAny(link, &word, out.get(), p.capacity, p.paramLength, p.maxChunk, 900);
        break;
    case 5:
        SendCommandWithData(link, &word, out.get(), p.capacity, out.get(), p.paramLength, 100);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    FuzzLink link(in, in.Byte() & 1 ? 65536 : 1032);
    Run(in, link);
    return 0;
}
