// The thread-mode exchange round trip (QELVAN_SENDCMD with a reader thread)
// next to bare send/receive ping-pongs through the same simulated transport,
// and the heap allocations that each exchange makes.
//
// Bare ping-pongs: on one thread (send, then read the reply), and across two
// threads with one event hand-over (a reading thread passes each reply to the
// sender), which is the structure an exchange has without its protocol.
#include "exchange.h"
#include "os/os.h"
#include "packet.h"
#include "qelvanlink.h"
#include "simterm.h"
#include "simterm_transport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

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

constexpr uint16_t kEcho = 42;

uint64_t Allocations() {
#if QV_COUNTS_ALLOCATIONS
    return allocations.load();
#else
    return 0;
#endif
}

std::string TransportFile(const char* file = QV_TRANSPORT_simterm) {
    std::string self = std::string(program_invocation_name);
    return self.substr(0, self.find_last_of('/') + 1) + file;
}

void QELVAN_CALL IgnoreEvent(intptr_t, int32_t, int32_t, const void*) {}

struct Terminal {
    SimTerm* term = simterm_create();
    Terminal() { simterm_set_recording(term, 0); }
    ~Terminal() { simterm_destroy(term); }
    intptr_t handle() const { return reinterpret_cast<intptr_t>(term); }
};

void ReportAllocations(benchmark::State& state, uint64_t before) {
    state.counters["allocs/op"] =
        benchmark::Counter(double(Allocations() - before), benchmark::Counter::kAvgIterations);
}

void ExchangeRoundTrip(benchmark::State& state, const char* transport) {
    Terminal t;
    void* session = QELVAN_INIT(TransportFile(transport).c_str(), t.handle(), 0, 0, IgnoreEvent, 0, 0, 1000);
    if (session == nullptr) {
        state.SkipWithError("set-up failed");
        return;
    }
    std::vector<uint8_t> data(size_t(state.range(0)), 0x5A);
    for (int i = 0; i < 100; ++i) { // warm-up: buffers of the terminal reach their sizes
        uint16_t word = kEcho;
        QELVAN_SENDCMD(session, &word, data.data(), int32_t(data.size()), int32_t(data.size()), 1000);
    }
    const uint64_t before = Allocations();
    for (auto _ : state) {
        uint16_t word = kEcho;
        QELVAN_SENDCMD(session, &word, data.data(), int32_t(data.size()), int32_t(data.size()), 1000);
        if (word != 2000) state.SkipWithError("exchange failed");
    }
    ReportAllocations(state, before);
    QELVAN_CLOSE(session);
}

void BM_ExchangeRoundTrip(benchmark::State& state) { ExchangeRoundTrip(state, QV_TRANSPORT_simterm); }

// A transport without VARNEL_TERMINALREAD: the reader is paused, not interrupted.
void BM_ExchangeRoundTripNoTerminalRead(benchmark::State& state) {
    ExchangeRoundTrip(state, QV_TRANSPORT_simterm_noterminalread);
}

// Builds the same request the exchange sends.
size_t BuildRequest(std::vector<uint8_t>& packet, const std::vector<uint8_t>& data, uint16_t number) {
    return qelvan::BuildPacket(packet.data(), packet.size(), kEcho, 1, number, data.data(), data.size());
}

void BM_BarePingPongSameThread(benchmark::State& state) {
    Terminal t;
    std::vector<uint8_t> data(size_t(state.range(0)), 0x5A), packet(65536), reply(65536);
    uint16_t number = 0;
    const uint64_t before = Allocations();
    for (auto _ : state) {
        size_t n = BuildRequest(packet, data, number++);
        simterm_transport_send(t.handle(), packet.data(), int32_t(n));
        int32_t got = simterm_transport_read(t.handle(), reply.data(), int32_t(reply.size()), 1000);
        if (got <= 0 || !qelvan::VerifyPacket(reply.data(), size_t(got))) state.SkipWithError("no reply");
    }
    ReportAllocations(state, before);
}

void BM_BarePingPongTwoThreads(benchmark::State& state) {
    Terminal t;
    std::vector<uint8_t> data(size_t(state.range(0)), 0x5A), packet(65536), reply(65536);
    qelvan::os::Event replied = qelvan::os::EventCreate(false);
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop.load()) {
            if (simterm_transport_read(t.handle(), reply.data(), int32_t(reply.size()), 100) > 0)
                qelvan::os::EventSet(replied);
        }
    });
    uint16_t number = 0;
    const uint64_t before = Allocations();
    for (auto _ : state) {
        qelvan::os::EventReset(replied);
        size_t n = BuildRequest(packet, data, number++);
        simterm_transport_send(t.handle(), packet.data(), int32_t(n));
        if (qelvan::os::EventWait(replied, 1000) != qelvan::os::Wait::Ok) state.SkipWithError("no reply");
    }
    ReportAllocations(state, before);
    stop.store(true);
    reader.join();
    qelvan::os::EventClose(replied);
}

BENCHMARK(BM_BarePingPongSameThread)->Arg(0)->Arg(1024)->UseRealTime();
BENCHMARK(BM_BarePingPongTwoThreads)->Arg(0)->Arg(1024)->UseRealTime();
BENCHMARK(BM_ExchangeRoundTrip)->Arg(0)->Arg(1024)->UseRealTime();
BENCHMARK(BM_ExchangeRoundTripNoTerminalRead)->Arg(0)->Arg(1024)->UseRealTime();

} // namespace
