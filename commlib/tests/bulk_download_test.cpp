#include "bulk_script_link.h"
#include "download.h"

#include <gtest/gtest.h>

namespace qelvan {
namespace {

using testing::AnnounceChunks;
using testing::LinkReply;
using testing::LinkRequest;
using testing::Pattern;
using testing::ScriptLink;

constexpr uint16_t kRead = 5;
constexpr uint8_t kCanary = 0xEE;

// The caller's buffer, with a guard zone behind its capacity.
struct Output {
    explicit Output(int32_t size) : bytes(size_t(size) + 64, kCanary), capacity(size) {}
    bool GuardIntact() const {
        for (size_t i = size_t(capacity); i < bytes.size(); ++i)
            if (bytes[i] != kCanary) return false;
        return true;
    }
    std::vector<uint8_t> Data(size_t n) const { return {bytes.begin(), bytes.begin() + long(n)}; }
    std::vector<uint8_t> bytes;
    int32_t capacity;
};

struct Result {
    uint16_t word;
    int32_t result;
};

Result Download(ScriptLink& link, Output& out, bool verify, int32_t paramLength = 0) {
    uint16_t word = kRead;
    DownloadRequest request{out.bytes.data(), paramLength, out.bytes.data(), out.capacity, out.capacity,
                            verify,           900};
    int32_t r = ReadData1(link, &word, request);
    return {word, r};
}

int Attempts(const ScriptLink& link) {
    return int(link.requests.size());
}

TEST(ReadData1, CompletesAcrossAttempts) {
    ScriptLink link;
    auto data = Pattern(5000);
    int attempt = 0;
    link.answer = [&](ScriptLink& l, const LinkRequest& r) {
        ++attempt;
        return AnnounceChunks(l, r, data, 1024, attempt == 1 ? std::vector{0, 1, 2, 4} : std::vector{0, 3});
    };
    Output out(5000);
    Result r = Download(link, out, true);
    EXPECT_EQ(r.result, 5000);
    EXPECT_EQ(r.word, reply::kOk);
    EXPECT_EQ(Attempts(link), 2);
    EXPECT_EQ(out.Data(5000), data);
    EXPECT_EQ(link.rearms, 2);
}

TEST(ReadData1, ForgetsChunksWhenTheAnnouncementChanges) {
    ScriptLink link;
    auto data = Pattern(5000);
    int attempt = 0;
    link.answer = [&](ScriptLink& l, const LinkRequest& r) {
        ++attempt;
        if (attempt == 1) return AnnounceChunks(l, r, data, 1024, {0, 1, 2, 3});
        // Same total, other chunk size: chunk 4 of 512 bytes is not chunk 4 of 1024.
        return AnnounceChunks(l, r, data, 512, {4, 5, 6, 7, 8, 9});
    };
    Output out(5000);
    Result r = Download(link, out, true);
    EXPECT_EQ(r.word, sentinel::kChunkedReadFailed);
    EXPECT_EQ(Attempts(link), 6);
}

// An announcement refused before any chunk is read (over the capacity, over
// what may be written at the output, or too many chunks to track) still counts
// as a new announcement: the chunks an earlier attempt verified are forgotten,
// so that they cannot complete a later attempt's set.
TEST(ReadData1, RefusedAnnouncementForgetsChunksOfEarlierAttempts) {
    struct Case {
        const char* what;
        int32_t total, chunkSize;
    } cases[] = {
        {"over the capacity", 7000, 1024},
        {"over what may be written", 5500, 1024},
        {"too many chunks", 5000, 1},
    };
    auto data = Pattern(5000);
    for (const Case& c : cases) {
        ScriptLink link;
        int attempt = 0;
        link.answer = [&](ScriptLink& l, const LinkRequest& r) {
            ++attempt;
            if (attempt == 2) {
                LinkReply refused;
                refused.word = reply::kChunked;
                refused.data.resize(8);
                StoreLE32(refused.data.data(), uint32_t(c.total));
                StoreLE32(refused.data.data() + 4, uint32_t(c.chunkSize));
                return refused;
            }
            return AnnounceChunks(l, r, data, 1024, attempt == 1 ? std::vector{0, 1, 2, 4} : std::vector{3});
        };
        Output out(6000);
        uint16_t word = kRead;
        DownloadRequest request{nullptr, 0, out.bytes.data(), out.capacity, 5000, true, 900};
        int32_t result = ReadData1(link, &word, request);
        EXPECT_EQ(word, sentinel::kChunkedReadFailed) << c.what;
        EXPECT_EQ(result, chunk_failure::kMissing) << c.what;
        EXPECT_EQ(Attempts(link), 6) << c.what;
    }
}

TEST(ReadData1, PlacesChunksByIndexWhateverTheirOrder) {
    ScriptLink link;
    auto data = Pattern(5000);
    link.answer = [&](ScriptLink& l, const LinkRequest& r) {
        return AnnounceChunks(l, r, data, 1024, {3, 1, 0, 1, 2, 4});
    };
    Output out(5000);
    Result r = Download(link, out, true);
    EXPECT_EQ(r.result, 5000);
    EXPECT_EQ(out.Data(5000), data);
}

TEST(ReadData1, DuplicatesCountTowardsTheLimit) {
    ScriptLink link;
    auto data = Pattern(5000);
    link.answer = [&](ScriptLink& l, const LinkRequest& r) {
        return AnnounceChunks(l, r, data, 1024, {0, 0, 0, 0, 0, 0, 1, 2, 3, 4});
    };
    Output out(5000);
    Result r = Download(link, out, true);
    // The first attempt counts six packets of chunk 0 and ends with -5; the
    // remaining packets are drained. The next attempt gets the same again, but
    // the ledger only ever holds chunk 0.
    EXPECT_EQ(r.word, sentinel::kChunkedReadFailed);
    EXPECT_EQ(r.result, -5);
    EXPECT_EQ(Attempts(link), 6);
    EXPECT_EQ(link.pending(), 0u);
}

TEST(ReadData1, ToleratesEightBytesPastTheTotal) {
    struct Case {
        int32_t lastChunk, capacity;
        uint16_t word;
        int32_t result;
    } cases[] = {
        {904 + 8, 5008, reply::kOk, 5000},
        {904 + 9, 6000, sentinel::kChunkedReadFailed, -3},
        {904 + 8, 5007, sentinel::kChunkedReadFailed, -3},
    };
    for (const Case& c : cases) {
        ScriptLink link;
        auto data = Pattern(4096 + size_t(c.lastChunk));
        link.answer = [&](ScriptLink& l, const LinkRequest& r) {
            LinkReply rep = AnnounceChunks(l, r, data, 1024);
            StoreLE32(rep.data.data(), 5000);
            return rep;
        };
        Output out(c.capacity);
        Result r = Download(link, out, true);
        EXPECT_EQ(r.word, c.word) << c.lastChunk << " " << c.capacity;
        EXPECT_EQ(r.result, c.result) << c.lastChunk << " " << c.capacity;
        EXPECT_TRUE(out.GuardIntact());
    }
}

TEST(ReadData1, InlineReplyNeedsCapacityOfItsLengthPlus1024) {
    struct Case {
        int32_t capacity;
        uint16_t word;
        int32_t result;
        int attempts;
    } cases[] = {{1124, reply::kOk, 100, 1}, {2048, reply::kInline, 0, 6}, {1123, reply::kInline, 0, 6}};
    for (const Case& c : cases) {
        ScriptLink link;
        auto data = Pattern(100);
        link.answer = [&](ScriptLink&, const LinkRequest&) {
            LinkReply rep;
            rep.word = reply::kInline;
            rep.data = data;
            return rep;
        };
        Output out(c.capacity);
        Result r = Download(link, out, true);
        EXPECT_EQ(r.word, c.word) << c.capacity;
        EXPECT_EQ(r.result, c.result) << c.capacity;
        EXPECT_EQ(Attempts(link), c.attempts) << c.capacity;
        if (c.result) {
            EXPECT_EQ(out.Data(100), data);
        }
        EXPECT_TRUE(out.GuardIntact());
    }
}

TEST(ReadData1, RepliesThatEndTheCall) {
    struct Case {
        const char* name;
        uint16_t reply;
        bool verify;
        uint16_t word;
        int attempts;
    } cases[] = {
        {"2001 stops at once", reply::kFailed, true, reply::kFailed, 1},
        {"2000 without announcement", reply::kOk, true, sentinel::kNoReply, 6},
        {"unknown command", reply::kUnknownCommand, true, sentinel::kNoReply, 6},
        {"no reply", 0xFFFE, true, sentinel::kNoReply, 6},
        {"no reply, unverified", 0xFFFE, false, sentinel::kNoReply, 1},
    };
    for (const Case& c : cases) {
        ScriptLink link;
        link.answer = [&](ScriptLink&, const LinkRequest&) {
            LinkReply rep;
            rep.word = c.reply;
            return rep;
        };
        Output out(100);
        Result r = Download(link, out, c.verify);
        EXPECT_EQ(r.word, c.word) << c.name;
        EXPECT_EQ(r.result, 0) << c.name;
        EXPECT_EQ(Attempts(link), c.attempts) << c.name;
        EXPECT_EQ(link.rearms, c.attempts) << c.name;
    }
}

// Announcements that cannot be taken fail every attempt without writing.
TEST(ReadData1, RefusesUnusableAnnouncements) {
    struct Case {
        const char* name;
        std::vector<uint8_t> announcement;
    } cases[] = {
        {"capacity below total", {0x00, 0x04, 0, 0, 0x00, 0x01, 0, 0}}, // 1024 / 256
        {"chunk size 0", {10, 0, 0, 0, 0, 0, 0, 0}},
        {"negative chunk size", {10, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"negative total", {0xFF, 0xFF, 0xFF, 0xFF, 8, 0, 0, 0}},
        {"2049 chunks", {0x01, 0x08, 0, 0, 1, 0, 0, 0}},
        {"short announcement", {10, 0, 0, 0, 8, 0, 0}},
    };
    for (const Case& c : cases) {
        ScriptLink link;
        link.answer = [&](ScriptLink& l, const LinkRequest& r) {
            for (uint16_t i = 0; i < 3; ++i)
                l.Queue(0, i, r.number, Pattern(8));
            LinkReply rep;
            rep.word = reply::kChunked;
            rep.data = c.announcement;
            return rep;
        };
        Output out(512);
        std::fill(out.bytes.begin(), out.bytes.end(), kCanary);
        Result r = Download(link, out, true);
        EXPECT_EQ(r.word, sentinel::kChunkedReadFailed) << c.name;
        EXPECT_EQ(r.result, 0) << c.name;
        EXPECT_EQ(Attempts(link), 6) << c.name;
        EXPECT_EQ(out.bytes, std::vector<uint8_t>(out.bytes.size(), kCanary)) << c.name;
        EXPECT_EQ(link.pending(), 0u) << c.name; // drained
    }
}

TEST(ReadData1, DamagedChunkFailsTheAttempt) {
    ScriptLink link;
    auto data = Pattern(3000);
    int attempt = 0;
    link.answer = [&](ScriptLink& l, const LinkRequest& r) {
        LinkReply rep = AnnounceChunks(l, r, data, 1024, {0});
        l.Queue(0, 1, r.number, {data.begin() + 1024, data.begin() + 2048}, ++attempt == 1);
        l.Queue(0, 2, r.number, {data.begin() + 2048, data.end()});
        return rep;
    };
    Output out(3000);
    Result r = Download(link, out, true);
    EXPECT_EQ(r.result, 3000); // chunk 0 kept from attempt 1, the rest in attempt 2
    EXPECT_EQ(Attempts(link), 2);
    EXPECT_EQ(out.Data(3000), data);
}

TEST(ReadData1, StalePacketsAndEventsAreNotCounted) {
    ScriptLink link;
    auto data = Pattern(2048);
    link.answer = [&](ScriptLink& l, const LinkRequest& r) {
        l.Queue(0, 0, uint16_t(r.number - 1), Pattern(1024, 9)); // an earlier request's chunk
        l.Queue(500, 7, 3, {1, 2, 3});                           // a device event
        l.QueueRaw({1, 2, 3});                                   // shorter than a header
        return AnnounceChunks(l, r, data, 1024);
    };
    Output out(2048);
    Result r = Download(link, out, true);
    EXPECT_EQ(r.result, 2048);
    EXPECT_EQ(out.Data(2048), data);
}

TEST(ReadData1, WithoutVerificationChunkZeroAndTheLastSuffice) {
    ScriptLink link;
    auto data = Pattern(5000);
    link.answer = [&](ScriptLink& l, const LinkRequest& r) {
        return AnnounceChunks(l, r, data, 1024, {0, 4});
    };
    Output out(5000);
    Result r = Download(link, out, false);
    EXPECT_EQ(r.word, reply::kOk);
    EXPECT_EQ(r.result, 5000);
}

TEST(ReadData1, EmptyTotal) {
    struct Case {
        bool verify, chunkZero;
        uint16_t word;
        int32_t result;
    } cases[] = {{true, false, reply::kOk, 0},
                 {false, false, sentinel::kChunkedReadFailed, -5},
                 {false, true, reply::kOk, 0}};
    for (const Case& c : cases) {
        ScriptLink link;
        link.answer = [&](ScriptLink& l, const LinkRequest& r) {
            if (c.chunkZero) l.Queue(0, 0, r.number, {});
            return AnnounceChunks(l, r, {}, 1024);
        };
        Output out(16);
        Result r = Download(link, out, c.verify);
        EXPECT_EQ(r.word, c.word);
        EXPECT_EQ(r.result, c.result);
    }
}

TEST(ReadData1, MissingChunkAfterTheLastKeepsReading) {
    ScriptLink link;
    auto data = Pattern(3000);
    link.answer = [&](ScriptLink& l, const LinkRequest& r) {
        return AnnounceChunks(l, r, data, 1024, {0, 2, 1});
    };
    Output out(3000);
    EXPECT_EQ(Download(link, out, true).result, 3000);
    EXPECT_EQ(Attempts(link), 1);
}

TEST(ReadData1, ParametersGoOutWithEveryAttempt) {
    ScriptLink link;
    link.answer = [](ScriptLink&, const LinkRequest&) {
        LinkReply rep;
        rep.word = reply::kOk;
        rep.data = Pattern(1032, 3); // overwrites the request area
        return rep;
    };
    Output out(1100);
    for (int i = 0; i < 1024; ++i)
        out.bytes[size_t(i)] = uint8_t(i);
    Download(link, out, true, 1024);
    ASSERT_EQ(Attempts(link), 6);
    for (const auto& r : link.requests)
        EXPECT_EQ(r.data, std::vector<uint8_t>(out.bytes.begin(), out.bytes.begin() + 1024));
}

TEST(ReadData1, ParameterLengthOutsideTheSaveAreaIsRefused) {
    for (int32_t paramLength : {-1, 1025, INT32_MAX}) {
        ScriptLink link(65536);
        Output out(2000);
        Result r = Download(link, out, true, paramLength);
        EXPECT_EQ(r.word, sentinel::kTooLarge);
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(link.requests.empty());
    }
}

TEST(ReadData1, ChunksBeyondTheWriteLimitAreRefused) {
    ScriptLink link;
    auto data = Pattern(1500);
    link.answer = [&](ScriptLink& l, const LinkRequest& r) { return AnnounceChunks(l, r, data, 1024); };
    Output out(1500 + 1024);
    uint16_t word = kRead;
    DownloadRequest request{nullptr, 0, out.bytes.data(), 1500 + 1024, 1400, true, 900};
    EXPECT_EQ(ReadData1(link, &word, request), 0);
    EXPECT_EQ(word, sentinel::kChunkedReadFailed); // the total alone is more than may be written
    for (size_t i = 1400; i < out.bytes.size(); ++i)
        ASSERT_EQ(out.bytes[i], kCanary);
}

} // namespace
} // namespace qelvan
