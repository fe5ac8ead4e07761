#include "bulk_chunks.h"
#include "packet.h"

#include <gtest/gtest.h>

#include <vector>

namespace qelvan {
namespace {

std::vector<uint8_t> Announcement(int32_t total, int32_t chunkSize) {
    std::vector<uint8_t> d(8);
    StoreLE32(d.data(), uint32_t(total));
    StoreLE32(d.data() + 4, uint32_t(chunkSize));
    return d;
}

TEST(ChunkAnnouncement, CountsChunksAndRefusesWhatCannotBeTracked) {
    struct Case {
        int32_t total, chunkSize;
        bool ok;
        int32_t count;
    } cases[] = {
        {5000, 1024, true, 5},
        {0, 1024, true, 0},
        {1024, 1024, true, 1},
        {1025, 1024, true, 2},
        {2048 * 16, 16, true, 2048},
        {2048 * 16 + 1, 16, false, 0}, // 2049 chunks
        {100, 0, false, 0},
        {0, 0, false, 0},
        {100, -8, false, 0},
        {-1, 1024, false, 0},
        {INT32_MAX, INT32_MAX, true, 1},
        {INT32_MAX, 1 << 20, true, 2048}, // rounding must not overflow
    };
    for (const Case& c : cases) {
        auto d = Announcement(c.total, c.chunkSize);
        ChunkAnnouncement a;
        ASSERT_EQ(ParseAnnouncement(d.data(), 8, &a), c.ok) << c.total << "/" << c.chunkSize;
        if (!c.ok) continue;
        EXPECT_EQ(a.count, c.count) << c.total << "/" << c.chunkSize;
    }
}

TEST(ChunkAnnouncement, RefusesShortReplyData) {
    auto d = Announcement(100, 10);
    ChunkAnnouncement a;
    EXPECT_FALSE(ParseAnnouncement(d.data(), 7, &a));
    EXPECT_FALSE(ParseAnnouncement(nullptr, 8, &a));
}

TEST(ChunkCompleteness, FlaggedAndReceived) {
    uint8_t all[3] = {1, 1, 1}, some[3] = {1, 0, 1}, rest[3] = {0, 1, 0}, none[3] = {};
    EXPECT_TRUE(AllChunksFlagged(nullptr, 3));
    EXPECT_TRUE(AllChunksFlagged(none, 0));
    EXPECT_TRUE(AllChunksFlagged(all, 3));
    EXPECT_FALSE(AllChunksFlagged(some, 3));

    EXPECT_TRUE(AllChunksReceived(some, rest, 3));
    EXPECT_FALSE(AllChunksReceived(some, none, 3));
    EXPECT_TRUE(AllChunksReceived(none, nullptr, 3)); // no own array: nothing to check
    EXPECT_FALSE(AllChunksReceived(nullptr, some, 3));
    EXPECT_TRUE(AllChunksReceived(none, none, 0));
}

TEST(ChunkPlacement, ToleratesEightBytesPastTheTotalWithinTheBuffer) {
    struct Case {
        int32_t index, chunkSize, length, total, capacity, limit;
        bool fits;
    } cases[] = {
        {4, 1024, 904, 5000, 5008, 5008, true},              // ends at the total
        {4, 1024, 912, 5000, 5008, 5008, true},              // 8 bytes beyond
        {4, 1024, 913, 5000, 5009, 5009, false},             // 9 bytes beyond
        {4, 1024, 912, 5000, 5007, 5007, false},             // beyond the capacity
        {4, 1024, 912, 5000, 6024, 5000, false},             // beyond what may be written
        {5, 1024, 8, 5120, 6000, 6000, true},                // an index past n within the tolerance
        {65535, 65528, 1, 100, INT32_MAX, INT32_MAX, false}, // no overflow
        {0, 1024, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChunkFits(c.index, c.chunkSize, c.length, c.total, c.capacity, c.limit), c.fits)
            << c.index << " " << c.length << " " << c.capacity;
}

TEST(InlineReply, TakenOnlyWhenTheCapacityIsTheLengthPlus1024) {
    EXPECT_TRUE(InlineReplyFits(1124, 100, 1124));
    EXPECT_FALSE(InlineReplyFits(2048, 100, 2048));
    EXPECT_FALSE(InlineReplyFits(1123, 100, 1123));
    EXPECT_TRUE(InlineReplyFits(1024, 0, 1024));
    EXPECT_FALSE(InlineReplyFits(1124, 100, 99)); // the output is shorter than the data
    EXPECT_FALSE(InlineReplyFits(INT32_MIN, INT32_MAX, INT32_MAX));
}

ChunkAnnouncement Ann(int32_t total, int32_t size) {
    return {total, size, (total + size - 1) / size};
}

TEST(ChunkLedger, CompletesAcrossAttempts) {
    ChunkLedger ledger;
    ChunkAnnouncement a = Ann(5000, 1024);
    ledger.Announce(a);
    uint8_t first[5] = {1, 1, 1, 0, 1};
    EXPECT_FALSE(ledger.Merge(a, first));
    EXPECT_EQ(ledger.rememberedTotal(), 5000);

    ledger.Announce(a);
    uint8_t second[5] = {1, 0, 0, 1, 0};
    EXPECT_TRUE(AllChunksReceived(ledger.flags(), second, 5));
    EXPECT_TRUE(ledger.Merge(a, second));
}

TEST(ChunkLedger, ForgetsFlagsWhenTheAnnouncementChanges) {
    struct Case {
        ChunkAnnouncement next;
    } cases[] = {{Ann(4000, 1024)}, {Ann(5000, 512)}};
    for (const Case& c : cases) {
        ChunkLedger ledger;
        ChunkAnnouncement a = Ann(5000, 1024);
        uint8_t own[5] = {1, 1, 1, 1, 0};
        ledger.Announce(a);
        ledger.Merge(a, own);
        ledger.Announce(c.next);
        EXPECT_EQ(ledger.rememberedTotal(), 0);
        EXPECT_FALSE(AllChunksReceived(ledger.flags(), own + 4, 1)) << c.next.chunkSize;
        for (int i = 0; i < kMaxChunks; ++i)
            ASSERT_EQ(ledger.flags()[i], 0);
    }
}

} // namespace
} // namespace qelvan
