// Checksum and data-hash throughput next to memcpy of the same buffer.
#include "packet.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> Buffer(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 131 + 7);
    return v;
}

void BM_Memcpy(benchmark::State& state) {
    auto src = Buffer(state.range(0));
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_Checksum(benchmark::State& state) {
    auto src = Buffer(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(qelvan::ComputeChecksum(src.data(), src.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_DataHash(benchmark::State& state) {
    auto src = Buffer(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(qelvan::ComputeDataHash(src.data(), src.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(BM_Memcpy)->Arg(1032)->Arg(65536);
BENCHMARK(BM_Checksum)->Arg(1032)->Arg(65536);
BENCHMARK(BM_DataHash)->Arg(1032)->Arg(65536);
