// Prints the exchange round trip next to the bare ping-pongs through the same
// simulated transport (session_round_trips.h), on any platform; under Wine it
// shows what the event calls of an exchange cost there. The goal is an
// exchange within 1.5 times the bare ping-pong across two threads.
//
//   commlib_session_timing [round trips per figure, default 2000]
//
// Each figure is the mean and the longest of that many round trips, in
// microseconds; one stalled round trip shows in both.
#include "session_round_trips.h"
#include "transport_files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

using namespace qvbench;

struct Figure {
    double meanUs = -1, longestUs = -1; // negative: a round trip failed
};

template <typename Loop> Figure Measure(Loop& loop, int roundTrips) {
    using Clock = std::chrono::steady_clock;
    Figure f{0, 0};
    for (int i = 0; i < roundTrips; ++i) {
        const auto start = Clock::now();
        if (!loop.RoundTrip()) return {};
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        f.meanUs += us / roundTrips;
        f.longestUs = std::max(f.longestUs, us);
    }
    return f;
}

void Print(const char* what, size_t dataBytes, Figure f, Figure bareTwoThreads) {
    if (f.meanUs < 0) {
        std::printf("%-34s %5zu bytes  FAILED\n", what, dataBytes);
        return;
    }
    std::printf("%-34s %5zu bytes  mean %9.1f us  longest %9.1f us  %6.2fx bare two-thread\n", what,
                dataBytes, f.meanUs, f.longestUs, f.meanUs / bareTwoThreads.meanUs);
}

template <typename Loop, typename... Args> Figure MeasureNew(int roundTrips, Args&&... args) {
    Loop loop(std::forward<Args>(args)...);
    return Measure(loop, roundTrips);
}

Figure MeasureExchange(const std::string& transportFile, size_t dataBytes, int roundTrips) {
    SessionExchange loop(transportFile, dataBytes);
    return loop.ok() ? Measure(loop, roundTrips) : Figure{};
}

void MeasureAll(size_t dataBytes, int roundTrips) {
    const Figure sameThread = MeasureNew<BarePingPongSameThread>(roundTrips, dataBytes);
    const Figure twoThreads = MeasureNew<BarePingPongTwoThreads>(roundTrips, dataBytes);
    const Figure exchange = MeasureExchange(qvtest::SimTermFile(), dataBytes, roundTrips);
    const Figure paused = MeasureExchange(qvtest::VariantFile("noterminalread"), dataBytes, roundTrips);
    Print("bare ping-pong, one thread", dataBytes, sameThread, twoThreads);
    Print("bare ping-pong, two threads", dataBytes, twoThreads, twoThreads);
    Print("exchange (QELVAN_SENDCMD)", dataBytes, exchange, twoThreads);
    Print("exchange, no VARNEL_TERMINALREAD", dataBytes, paused, twoThreads);
}

} // namespace

int main(int argc, char** argv) {
    const int roundTrips = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    for (size_t dataBytes : {size_t(0), size_t(1024)})
        MeasureAll(dataBytes, roundTrips);
    return 0;
}
