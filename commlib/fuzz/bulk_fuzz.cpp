// Fuzz target: one bulk transfer per input, its parameters and every answer of
// the terminal taken from the input. Output buffers are exactly the size the
// caller declares, so AddressSanitizer sees any byte written past them.
#include "buffer_reads.h"
#include "buffered_reads.h"
#include "download.h"
#include "fuzz_link.h"
#include "upload.h"

#include <memory>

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

void Run(Input& in, FuzzLink& link) {
    const uint8_t op = in.Byte();
    const Params p = Read(in);
    auto out = Buffer(std::max(p.capacity, p.paramLength));
    uint16_t word = p.command;
    switch (op % 6) {
    case 0: {
        DownloadRequest r{out.get(), p.paramLength, out.get(), p.capacity, std::max(p.capacity, 0), p.verify, 900};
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
    default:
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
