// Soak: transfers against a terminal that misbehaves at random (seeded). Every
// transfer must end with its data intact and success, or with one of the
// failure results its Part names; the caller's memory past its buffer stays
// untouched. Direct reads return at once when nothing is queued, so lost
// chunks cost no protocol time-outs and many transfers fit a few seconds.
// Each soak makes a fixed number of transfers, so that every machine runs the
// same transfers with the same faults.
#include "memory_block_reads.h"
#include "buffered_table_reads.h"
#include "bulk_quick_link.h"
#include "bulk_terminal.h"
#include "download.h"
#include "sim_terminal.h"
#include "upload.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

using namespace qvtest;
using qelvan::testing::QuickReadLink;

constexpr uint8_t kGuard = 0xEE;
constexpr int kThreadedTransfers = 100; // per seed
constexpr int kPollingTransfers = 10;   // each costs the exchange's own pauses and time-outs

struct Soak {
    explicit Soak(uint32_t seed) : rng(seed) {}

    std::vector<uint8_t> Data(size_t n) {
        std::vector<uint8_t> v(n);
        bool compressible = rng() % 2;
        for (size_t i = 0; i < n; ++i)
            v[i] = compressible ? uint8_t(i / 40) : uint8_t(rng());
        return v;
    }
    int32_t Size(int32_t max) { return int32_t(rng() % uint32_t(max + 1)); }
    int32_t OneOf(std::initializer_list<int32_t> values) { return *(values.begin() + rng() % values.size()); }

    std::mt19937 rng;
    std::map<std::string, int> outcomes;
};

// The caller's buffer with a guard zone behind it.
struct Guarded {
    explicit Guarded(size_t n) : bytes(n + 32, kGuard), size(n) {}
    bool Intact() const {
        for (size_t i = size; i < bytes.size(); ++i)
            if (bytes[i] != kGuard) return false;
        return true;
    }
    std::vector<uint8_t> Data() const { return {bytes.begin(), bytes.begin() + long(size)}; }
    std::vector<uint8_t> bytes;
    size_t size;
};

void Download(Soak& soak, QuickReadLink& link, SimTerm* term, bool verify, int32_t timeoutMs) {
    auto data = soak.Data(size_t(soak.Size(30000)));
    const int32_t chunkSize = soak.OneOf({100, 1024, 4096});
    simterm_bulk_serve(term, 60, data.data(), int32_t(data.size()), chunkSize, 0);
    Guarded out(data.size());
    uint16_t word = 60;
    qelvan::DownloadRequest request{nullptr,           0,      out.bytes.data(), int32_t(out.size),
                                    int32_t(out.size), verify, timeoutMs};
    int32_t r = qelvan::ReadData1(link, &word, request);
    ASSERT_TRUE(out.Intact());
    if (word == 2000) {
        ASSERT_EQ(r, int32_t(data.size()));
        if (verify) {
            auto got = out.Data();
            size_t i = 0;
            while (i < got.size() && got[i] == data[i])
                ++i;
            ASSERT_EQ(i, data.size()) << "size " << data.size() << " chunk " << chunkSize;
        }
        soak.outcomes["download ok"]++;
        return;
    }
    ASSERT_TRUE((std::set<int>{0xFFFB, 0xFFFE, 1501, 2001}).count(word)) << word;
    ASSERT_TRUE((std::set<int>{0, -2, -3, -4, -5}).count(r)) << r;
    soak.outcomes["download failed"]++;
}

void BufferRead(Soak& soak, QuickReadLink& link, SimTerm* term) {
    auto buffer = soak.Data(60000);
    simterm_bulk_buffer(term, buffer.data(), int32_t(buffer.size()), soak.OneOf({512, 2048, 8192}));
    int32_t offset = soak.Size(10000), length = soak.Size(50000);
    Guarded out{size_t(length)};
    int32_t r =
        qelvan::ReadMemory(link, 1504, offset, length, soak.OneOf({1024, 5000, 20000}), 2, out.bytes.data());
    ASSERT_TRUE(out.Intact());
    if (r == length) {
        ASSERT_EQ(out.Data(),
                  std::vector<uint8_t>(buffer.begin() + offset, buffer.begin() + offset + length));
        soak.outcomes["buffer ok"]++;
        return;
    }
    ASSERT_TRUE(r == -2 || r == -3) << r;
    soak.outcomes["buffer failed"]++;
}

void BufferedRead(Soak& soak, QuickReadLink& link, SimTerm* term) {
    auto data = soak.Data(size_t(1 + soak.Size(40000)));
    simterm_bulk_buffered(term, 13, data.data(), int32_t(data.size()), int32_t(soak.rng() % 2), 4096);
    Guarded out(data.size());
    uint16_t word = 13;
    qelvan::BufferedReadRequest request{nullptr, 0, out.bytes.data(), int32_t(out.size), 8192, 500};
    int32_t r = qelvan::ReadData2(link, &word, request);
    ASSERT_TRUE(out.Intact());
    if (r == int32_t(data.size())) {
        ASSERT_EQ(out.Data(), data);
        soak.outcomes["buffered ok"]++;
        return;
    }
    ASSERT_TRUE((std::set<int>{0, -1, -100, -2, -3}).count(r)) << r;
    soak.outcomes["buffered failed"]++;
}

void Upload(Soak& soak, QuickReadLink& link, SimTerm* term, int32_t timeoutMs, int32_t maxSize) {
    auto data = soak.Data(size_t(soak.Size(maxSize)));
    uint16_t word = 88;
    int32_t r =
        qelvan::SendCommandWithData(link, &word, data.data(), int32_t(data.size()), nullptr, 0, timeoutMs);
    std::vector<uint8_t> got(data.size() + 1);
    got.resize(size_t(simterm_bulk_uploaded(term, got.data(), int32_t(got.size()), nullptr, nullptr)));
    if (word == 2000) {
        ASSERT_EQ(got, data);
        soak.outcomes["upload ok"]++;
        return;
    }
    ASSERT_TRUE(word == 88 || word == 0xFFFE || r == -2) << word << " " << r;
    soak.outcomes["upload failed"]++;
}

void Report(const Soak& soak) {
    for (const auto& [what, count] : soak.outcomes)
        std::printf("  %-16s %d\n", what.c_str(), count);
}

TEST(BulkSoak, ThreadedSessionUnderChunkFaults) {
    for (uint32_t seed : {1u, 2u}) {
        Terminal term;
        EventLog log;
        Session session(OpenThreaded(term, log));
        ASSERT_TRUE(session);
        simterm_bulk_upload_sink(term.get(), 1);
        simterm_bulk_buffer(term.get(), nullptr, 0, 1024);
        simterm_bulk_buffered(term.get(), 13, nullptr, 0, 0, 1024);
        simterm_bulk_chaos(term.get(), seed, 30, 0);
        QuickReadLink link(session.get(), term.get());
        Soak soak(seed);
        for (int n = 0; n < kThreadedTransfers; ++n) {
            switch (soak.rng() % 5) {
            case 0:
                Download(soak, link, term.get(), true, 600);
                break;
            case 1:
                Download(soak, link, term.get(), false, 600);
                break;
            case 2:
                BufferRead(soak, link, term.get());
                break;
            case 3:
                BufferedRead(soak, link, term.get());
                break;
            default:
                Upload(soak, link, term.get(), 600, 150000);
                break;
            }
            if (HasFatalFailure()) return;
        }
        Report(soak);
        EXPECT_GT(soak.outcomes.size(), 3u);
    }
}

// Replies that never come or answer an earlier request cost the exchange's
// own time-outs; a polling session with short time-outs keeps them small.
TEST(BulkSoak, PollingSessionUnderSilenceAndStaleReplies) {
    Terminal term;
    Session session(OpenPolling(term));
    ASSERT_TRUE(session);
    simterm_bulk_upload_sink(term.get(), 1);
    simterm_bulk_serve(term.get(), 60, nullptr, 0, 1024, 0);
    simterm_bulk_chaos(term.get(), 7, 20, 1);
    QuickReadLink link(session.get(), term.get());
    Soak soak(7);
    for (int n = 0; n < kPollingTransfers; ++n) {
        if (soak.rng() % 2)
            Download(soak, link, term.get(), true, 30);
        else
            Upload(soak, link, term.get(), 30, 3000);
        if (HasFatalFailure()) return;
    }
    Report(soak);
    EXPECT_GT(soak.outcomes.size(), 1u);
}

} // namespace
