// Prints the exchange round trip next to the bare ping-pongs through the same
// simulated transport (session_round_trips.h), on any platform; under Wine it
// shows what the event calls of an exchange cost there. The goal is an
// exchange within 1.5 times the bare ping-pong across two threads.
//
//   commlib_session_timing [round trips per measurement, default 2000]
//
// Each figure is the best mean of three measurements, in microseconds.
#include "session_round_trips.h"
#include "transport_files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace qvbench;

constexpr int kMeasurements = 3;

// Microseconds per round trip, or a negative value when one failed.
template <typename Loop> double MeanMicroseconds(Loop& loop, int roundTrips) {
    double best = 1e300;
    for (int m = 0; m < kMeasurements; ++m) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < roundTrips; ++i)
            if (!loop.RoundTrip()) return -1;
        std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / roundTrips);
    }
    return best;
}

void Print(const char* what, size_t dataBytes, double us, double bareTwoThreadsUs) {
    if (us < 0) {
        std::printf("%-34s %5zu bytes  FAILED\n", what, dataBytes);
        return;
    }
    std::printf("%-34s %5zu bytes  %9.1f us  %5.2fx bare two-thread\n", what, dataBytes, us,
                us / bareTwoThreadsUs);
}

void MeasureAll(size_t dataBytes, int roundTrips) {
    double sameThread, twoThreads, exchange, exchangePaused;
    {
        BarePingPongSameThread loop(dataBytes);
        sameThread = MeanMicroseconds(loop, roundTrips);
    }
    {
        BarePingPongTwoThreads loop(dataBytes);
        twoThreads = MeanMicroseconds(loop, roundTrips);
    }
    {
        SessionExchange loop(qvtest::SimTermFile(), dataBytes);
        exchange = loop.ok() ? MeanMicroseconds(loop, roundTrips) : -1;
    }
    {
        SessionExchange loop(qvtest::VariantFile("noterminalread"), dataBytes);
        exchangePaused = loop.ok() ? MeanMicroseconds(loop, roundTrips) : -1;
    }
    Print("bare ping-pong, one thread", dataBytes, sameThread, twoThreads);
    Print("bare ping-pong, two threads", dataBytes, twoThreads, twoThreads);
    Print("exchange (QELVAN_SENDCMD)", dataBytes, exchange, twoThreads);
    Print("exchange, no VARNEL_TERMINALREAD", dataBytes, exchangePaused, twoThreads);
}

} // namespace

int main(int argc, char** argv) {
    const int roundTrips = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    for (size_t dataBytes : {size_t(0), size_t(1024)})
        MeasureAll(dataBytes, roundTrips);
    return 0;
}
