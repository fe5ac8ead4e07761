// Bulk transfers through a real session and the simulated terminal, next to
// memcpy of the same bytes. The terminal answers from packets built once
// (only their reply number and checksum are patched per request) and queued
// without a copy, so that VARNEL_READ copies each byte once, as a socket
// would. A read that finds nothing queued returns at once: the figures measure
// the library (exchange, reader hand-off, direct reads, checksums, copies,
// decompression), not the terminal's preparation or the protocol's waits for
// silence.
#include "buffered_table_reads.h"
#include "bulk_description.h"
#include "bulk_quick_link.h"
#include "download.h"
#include "packet.h"
#include "qelvanlink.h"
#include "simterm_transport.h"
#include "transport_files.h"

#include <lzo/lzo1x.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace qelvan;
using Packet = std::vector<uint8_t>;

constexpr int64_t kSize = 8 << 20;
constexpr int32_t kChunk = 65528;
constexpr uint16_t kReadCommand = 60;
constexpr uint16_t kTable = 9;

std::vector<uint8_t> Records(size_t n) {
    std::vector<uint8_t> v(n);
    uint32_t seed = 1;
    for (size_t i = 0; i < n; ++i) {
        if (i % 32 == 0) seed = seed * 1664525u + 1013904223u;
        v[i] = i % 32 < 6 ? uint8_t(seed >> (8 * (i % 4))) : uint8_t(i % 32);
    }
    return v;
}

Packet Build(uint16_t code, uint16_t value, const uint8_t* data, size_t length) {
    Packet p(kHeaderSize + length);
    BuildPacket(p.data(), p.size(), code, value, 0, data, length);
    return p;
}

// Changes the reply number and patches the checksum incrementally (RFC 1624).
void Renumber(Packet& p, uint16_t number) {
    uint16_t old = LoadLE16(p.data() + 6);
    uint32_t sum = uint32_t(uint16_t(~LoadLE16(p.data() + 2))) + uint16_t(~old) + number;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    StoreLE16(p.data() + 6, number);
    StoreLE16(p.data() + 2, uint16_t(~sum));
}

// A chunked reply: the announcement, then the chunks.
std::vector<Packet> Chunked(const std::vector<uint8_t>& bytes) {
    uint8_t announce[8];
    StoreLE32(announce, uint32_t(bytes.size()));
    StoreLE32(announce + 4, kChunk);
    std::vector<Packet> out{Build(reply::kChunked, 0, announce, 8)};
    for (size_t at = 0, i = 0; at < bytes.size(); at += kChunk, ++i)
        out.push_back(Build(0, uint16_t(i), bytes.data() + at, std::min<size_t>(kChunk, bytes.size() - at)));
    return out;
}

// The packets are queued by reference: the previous reply has been read in
// full before the next request renumbers them.
void SIMTERM_CALL Answer(void* context, SimTerm* term, const uint8_t* request, int32_t) {
    auto* packets = static_cast<std::vector<Packet>*>(context);
    for (Packet& p : *packets) {
        Renumber(p, LoadLE16(request + 6));
        simterm_queue_shared(term, p.data(), int32_t(p.size()), 0);
    }
}

void QELVAN_CALL NoEvents(intptr_t, int32_t, int32_t, const void*) {}

// A threaded session on its own simulated terminal.
struct Bench {
    Bench() : term(simterm_create()) {
        session = QELVAN_INIT(qvtest::SimTermFile().c_str(), reinterpret_cast<intptr_t>(term), 0, 0, NoEvents,
                              0, 0, 1000);
    }
    ~Bench() {
        if (session) QELVAN_CLOSE(session);
        simterm_destroy(term);
    }
    void On(uint16_t command, std::vector<Packet>* packets) {
        simterm_set_handler(term, command, Answer, packets, nullptr);
    }
    SimTerm* term;
    void* session = nullptr;
};

void BM_Memcpy8MB(benchmark::State& state) {
    auto src = Records(kSize);
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}

void BM_ChunkedDownload8MB(benchmark::State& state) {
    auto data = Records(kSize);
    auto replies = Chunked(data);
    Bench b;
    if (!b.session) return state.SkipWithError("no session");
    b.On(kReadCommand, &replies);
    testing::QuickReadLink link(b.session, b.term);
    std::vector<uint8_t> out(data.size());
    DownloadRequest request{nullptr, 0, out.data(), int32_t(out.size()), int32_t(out.size()), true, 1000};
    for (auto _ : state) {
        uint16_t word = kReadCommand;
        if (ReadData1(link, &word, request) != kSize) return state.SkipWithError("download failed");
    }
    if (out != data) state.SkipWithError("data differs");
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}

// The simulated terminal's and transport's share of the chunked download: the
// same replies queued and read back, with no library in between.
void BM_SimulatedTransportOnly8MB(benchmark::State& state) {
    auto replies = Chunked(Records(kSize));
    SimTerm* term = simterm_create();
    const intptr_t handle = reinterpret_cast<intptr_t>(term);
    Packet request = Build(kReadCommand, 0, nullptr, 0);
    std::vector<uint8_t> buffer(65536);
    for (auto _ : state) {
        Answer(&replies, term, request.data(), int32_t(request.size()));
        while (simterm_transport_read(handle, buffer.data(), int32_t(buffer.size()), 0) > 0) {
        }
    }
    simterm_destroy(term);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& raw) {
    lzo_init();
    std::vector<uint8_t> out(raw.size() + raw.size() / 16 + 67), work(LZO1X_1_MEM_COMPRESS);
    lzo_uint n = out.size();
    lzo1x_1_compress(raw.data(), raw.size(), out.data(), &n, work.data());
    out.resize(n);
    return out;
}

void BM_BufferedCompressedRead8MB(benchmark::State& state) {
    auto data = Records(kSize);
    auto packed = Compress(data);
    uint8_t desc[13] = {1};
    StoreLE32(desc + 1, uint32_t(packed.size()));
    StoreLE32(desc + 5, uint32_t(data.size()));
    StoreLE32(desc + 9, ComputeDataHash(packed.data(), packed.size()));
    std::vector<Packet> prepared{Build(reply::kOk, 0, desc, sizeof desc)};
    std::vector<Packet> block = Chunked(packed);
    std::vector<Packet> released{Build(reply::kOk, 0, nullptr, 0)};
    Bench b;
    if (!b.session) return state.SkipWithError("no session");
    b.On(command::kPrepareBufferedRead, &prepared);
    b.On(command::kReadBufferRange, &block);
    b.On(command::kTransferEnd, &released);
    testing::QuickReadLink link(b.session, b.term);
    std::vector<uint8_t> out(data.size());
    // One block covers the download; the session remembers the size.
    BufferedReadRequest request{nullptr, 0, out.data(), int32_t(out.size()), int32_t(packed.size()), 1000};
    for (auto _ : state) {
        uint16_t word = kTable;
        if (ReadData2(link, &word, request) != kSize) return state.SkipWithError("read failed");
    }
    if (out != data) state.SkipWithError("data differs");
    state.counters["ratio"] = double(data.size()) / double(packed.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}

} // namespace

BENCHMARK(BM_Memcpy8MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChunkedDownload8MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimulatedTransportOnly8MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BufferedCompressedRead8MB)->Unit(benchmark::kMillisecond)->UseRealTime();
