#include "bulk_description.h"
#include "packet.h"

#include <gtest/gtest.h>

#include <vector>

namespace qelvan {
namespace {

TEST(PrepareRequest, CarriesTheCommandAndAtMostEightParameterBytes) {
    struct Case {
        uint16_t command;
        std::vector<uint8_t> params;
        int32_t paramLen;
        std::vector<uint8_t> wire;
    } cases[] = {
        {7, {0x05}, 1, {1, 7, 0, 5, 0, 0, 0, 0, 0, 0, 0}},
        {0x1234, {}, 0, {1, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0}},
        {9, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10, {1, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {9, {1, 2}, -4, {1, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(kPrepareRequestSize, 0xCC);
        BuildPrepareRequest(out.data(), c.command, c.params.data(), c.paramLen);
        EXPECT_EQ(out, c.wire) << c.command;
    }
}

TEST(BufferDescription, ParsesThirteenBytes) {
    uint8_t d[13] = {1};
    StoreLE32(d + 1, 1234);
    StoreLE32(d + 5, 0x80000000u);
    StoreLE32(d + 9, 0xABCDEF);
    BufferDescription b;
    ASSERT_TRUE(ParseBufferDescription(d, 13, &b));
    EXPECT_TRUE(b.compressed);
    EXPECT_EQ(b.downloadSize, 1234);
    EXPECT_EQ(b.finalSize, 0x80000000u);
    EXPECT_EQ(b.hash, 0xABCDEFu);
    EXPECT_FALSE(ParseBufferDescription(d, 12, &b));
}

TEST(BufferDescription, FitsTheCallersCapacity) {
    struct Case {
        bool compressed;
        int32_t download;
        uint32_t final;
        int32_t capacity;
        bool fits;
    } cases[] = {
        {false, 100, 100, 100, true},
        {false, 100, 100, 99, false},
        {false, 120, 100, 100, false}, // raw download goes into the caller's buffer
        {true, 120, 100, 100, true},
        {true, 60, 100, 99, false},
        {true, 60, 0x80000000u, INT32_MAX, false},
        {true, 60, 100, -1, false}, // negative capacity holds nothing
    };
    for (const Case& c : cases) {
        BufferDescription d{c.compressed, c.download, c.final, 0};
        EXPECT_EQ(DescriptionFitsCapacity(d, c.capacity), c.fits) << c.download << " " << c.capacity;
    }
}

TEST(BufferedRead, RoutesTheTableCommands) {
    for (uint16_t c : {6, 7, 9, 11, 13, 34, 111, 120})
        EXPECT_TRUE(IsBufferedReadCommand(c)) << c;
    for (uint16_t c : {0, 5, 8, 10, 12, 119, 1503, 0xFFFF})
        EXPECT_FALSE(IsBufferedReadCommand(c)) << c;
    EXPECT_EQ(BufferedReadMaxChunk(100), 8192);
    EXPECT_EQ(BufferedReadMaxChunk(495), 8192);
    EXPECT_EQ(BufferedReadMaxChunk(496), 496);
    EXPECT_EQ(BufferedReadMaxChunk(-1), 8192);
}

} // namespace
} // namespace qelvan
