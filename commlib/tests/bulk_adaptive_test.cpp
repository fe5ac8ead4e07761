#include "bulk_adaptive.h"

#include <gtest/gtest.h>

namespace qelvan {
namespace {

TEST(DataTimeout, RecomputedFromTheAveragePerChunk) {
    struct Case {
        int32_t before;
        uint32_t elapsed, accepted;
        int32_t after;
    } cases[] = {
        {1000, 400, 1, 850},       // the worked example
        {1000, 4400, 11, 850},     // average 400 after 11 chunks
        {0, 0, 1, 150},            // (0 + 0 + 300) / 2 = 150
        {0, 1, 1, 150},            // 150.5 truncates
        {-100, 0, 1, 150},         // the unsigned sum wraps to 200: floored
        {-1000, 0, 1, 2147483298}, // taken as unsigned: huge, not negative
        {100, 0, 1, 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecomputeDataTimeout(c.before, c.elapsed, c.accepted), c.after)
            << c.before << " " << c.elapsed << " " << c.accepted;
}

TEST(DataTimeout, RecomputedAfterThe1st11th21stChunk) {
    for (uint32_t n : {1u, 11u, 21u, 101u})
        EXPECT_TRUE(DataTimeoutRecomputeDue(n)) << n;
    for (uint32_t n : {0u, 2u, 10u, 12u, 20u})
        EXPECT_FALSE(DataTimeoutRecomputeDue(n)) << n;
}

TEST(DataTimeout, GrowsBy500WithoutOverflow) {
    EXPECT_EQ(GrowDataTimeout(4600), 5100);
    EXPECT_EQ(GrowDataTimeout(INT32_MAX - 10), INT32_MAX);
}

TEST(BlockSize, StartsHalfWayBackToTheMaximum) {
    EXPECT_EQ(StartingBlockSize(65536, 65536), 65536);
    EXPECT_EQ(StartingBlockSize(65536, 1024), 33280);
    EXPECT_EQ(StartingBlockSize(500, 65536), 500);
    EXPECT_EQ(StartingBlockSize(INT32_MAX, INT32_MAX - 2), INT32_MAX - 1);
}

TEST(BlockSize, ShrinksByEightToTheFloorAndSpendsTheBudgetThere) {
    BlockSizer s(65536);
    EXPECT_TRUE(s.BlockFailed());
    EXPECT_EQ(s.size(), 8192);
    EXPECT_TRUE(s.BlockFailed());
    EXPECT_EQ(s.size(), 1024);
    EXPECT_EQ(s.budget(), 10); // 8192 / 8 is still 1024
    for (int spent = 1; spent <= 10; ++spent) {
        EXPECT_TRUE(s.BlockFailed());
        EXPECT_EQ(s.size(), 1024);
        EXPECT_EQ(s.budget(), 10 - spent);
    }
    EXPECT_FALSE(s.BlockFailed());
}

TEST(BlockSize, AGoodBlockRefillsTheBudget) {
    BlockSizer s(500);
    EXPECT_TRUE(s.BlockFailed()); // 62 -> the floor, one unit spent
    EXPECT_EQ(s.size(), 1024);
    EXPECT_EQ(s.budget(), 9);
    s.BlockRead();
    EXPECT_EQ(s.budget(), 10);
}

} // namespace
} // namespace qelvan
