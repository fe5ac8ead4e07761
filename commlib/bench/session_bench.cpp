// The thread-mode exchange round trip (QELVAN_SENDCMD with a reader thread)
// next to bare send/receive ping-pongs through the same simulated transport
// (session_round_trips.h), and the heap allocations that each round trip makes.
#include "session_round_trips.h"
#include "transport_files.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <string>

#if defined(__GLIBC__)
// Every heap allocation of the process (operator new goes through malloc).
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
namespace {
std::atomic<uint64_t> allocations{0};
}
extern "C" void* malloc(size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
#define QV_COUNTS_ALLOCATIONS 1
#endif

namespace {

using namespace qvbench;

uint64_t Allocations() {
#if QV_COUNTS_ALLOCATIONS
    return allocations.load();
#else
    return 0;
#endif
}

// Runs the loop's round trips as the benchmark's iterations and reports the
// heap allocations per round trip.
template <typename Loop> void Measure(benchmark::State& state, Loop& loop) {
    const uint64_t before = Allocations();
    for (auto _ : state)
        if (!loop.RoundTrip()) state.SkipWithError("no reply");
    state.counters["allocs/op"] =
        benchmark::Counter(double(Allocations() - before), benchmark::Counter::kAvgIterations);
}

void ExchangeRoundTrip(benchmark::State& state, const std::string& transportFile) {
    SessionExchange exchange(transportFile, size_t(state.range(0)));
    if (!exchange.ok()) {
        state.SkipWithError("set-up failed");
        return;
    }
    Measure(state, exchange);
}

void BM_ExchangeRoundTrip(benchmark::State& state) {
    ExchangeRoundTrip(state, qvtest::SimTermFile());
}

// A transport without VARNEL_TERMINALREAD: the reader is paused, not interrupted.
void BM_ExchangeRoundTripNoTerminalRead(benchmark::State& state) {
    ExchangeRoundTrip(state, qvtest::VariantFile("noterminalread"));
}

void BM_BarePingPongSameThread(benchmark::State& state) {
    BarePingPongSameThread loop(size_t(state.range(0)));
    Measure(state, loop);
}

void BM_BarePingPongTwoThreads(benchmark::State& state) {
    BarePingPongTwoThreads loop(size_t(state.range(0)));
    Measure(state, loop);
}

BENCHMARK(BM_BarePingPongSameThread)->Arg(0)->Arg(1024)->UseRealTime();
BENCHMARK(BM_BarePingPongTwoThreads)->Arg(0)->Arg(1024)->UseRealTime();
BENCHMARK(BM_ExchangeRoundTrip)->Arg(0)->Arg(1024)->UseRealTime();
BENCHMARK(BM_ExchangeRoundTripNoTerminalRead)->Arg(0)->Arg(1024)->UseRealTime();

} // namespace
