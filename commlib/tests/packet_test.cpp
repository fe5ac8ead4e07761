#include "packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace qelvan;

namespace {

// RFC 1071 as written there: big-endian 16-bit words, carries folded at the end.
// Stored little-endian, the result must equal the library's checksum.
uint16_t Rfc1071Reference(const std::vector<uint8_t>& bytes) {
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        sum += uint32_t(bytes[i]) << 8 | bytes[i + 1];
        while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    }
    if (i < bytes.size()) sum += uint32_t(bytes[i]) << 8;
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    uint16_t networkOrder = uint16_t(~sum);
    return uint16_t(networkOrder >> 8 | networkOrder << 8);
}

std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t n) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t(rng());
    return v;
}

uint32_t Hash(const std::string& s) { return ComputeDataHash(s.data(), s.size()); }

} // namespace

TEST(Checksum, MatchesRfc1071ReferenceOnRandomBlocks) {
    std::mt19937 rng(1071);
    for (size_t n : {0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 1031, 1032, 65535, 65536}) {
        for (int round = 0; round < 20; ++round) {
            auto bytes = RandomBytes(rng, n);
            ASSERT_EQ(ComputeChecksum(bytes.data(), n), Rfc1071Reference(bytes)) << "length " << n;
        }
    }
}

TEST(Checksum, AllOnesWordsAndZeroSum) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint16_t expected;
    } cases[] = {
        {{}, 0xFFFF},                       // a sum of 0 gives 0xFFFF
        {{0, 0, 0, 0}, 0xFFFF},
        {{0xFF, 0xFF}, 0x0000},             // sum 0xFFFF complements to 0, not replaced
        {std::vector<uint8_t>(4096, 0xFF), 0x0000},
        {{0x01}, 0xFFFE},                   // odd byte is a word's low byte
        {{0x00, 0x01}, 0xFEFF},
    };
    for (const auto& c : cases) EXPECT_EQ(ComputeChecksum(c.bytes.data(), c.bytes.size()), c.expected);
}

TEST(Checksum, OddLengthEqualsSameBlockWithZeroByteAdded) {
    std::mt19937 rng(7);
    for (size_t n = 1; n < 200; n += 2) {
        auto bytes = RandomBytes(rng, n);
        auto padded = bytes;
        padded.push_back(0);
        EXPECT_EQ(ComputeChecksum(bytes.data(), n), ComputeChecksum(padded.data(), n + 1)) << n;
    }
}

TEST(DataHash, KnownValues) {
    EXPECT_EQ(Hash("abc"), 26499u);
    EXPECT_EQ(Hash("abcdefghi"), 4937312u); // a logical shift would give 0xB4AA72
    EXPECT_EQ(ComputeDataHash(nullptr, 0), 0u);
}

TEST(DataHash, NeverAboveModulusLimit) {
    std::mt19937 rng(99);
    for (int round = 0; round < 2000; ++round) {
        auto bytes = RandomBytes(rng, 1 + rng() % 64);
        EXPECT_LE(ComputeDataHash(bytes.data(), bytes.size()), 0xFEFFFEu);
    }
    // Before the modulo this block hashes to exactly 0xFEFFFF: it must come out as 0.
    const uint8_t exact[] = {0x0F, 0x0E, 0x0F, 0x0F, 0x0F, 0x0F};
    EXPECT_EQ(ComputeDataHash(exact, sizeof exact), 0u);
}

TEST(Packet, BuildsAndVerifiesWithAndWithoutData) {
    uint8_t buf[64];
    const uint8_t data[] = {1, 2, 3, 4, 5};
    for (size_t n : {size_t(0), size_t(1), size_t(5)}) {
        size_t len = BuildPacket(buf, sizeof buf, 1000, 0x1234, 0xBEEF, data, n);
        ASSERT_EQ(len, kHeaderSize + n);
        PacketHeader h = ReadHeader(buf);
        EXPECT_EQ(h.command, 1000);
        EXPECT_EQ(h.sessionId, 0x1234);
        EXPECT_EQ(h.replyNumber, 0xBEEF);
        EXPECT_EQ(buf[4], 0x34); // little-endian on the wire
        EXPECT_EQ(buf[5], 0x12);
        EXPECT_EQ(0, std::memcmp(buf + kHeaderSize, data, n));
        EXPECT_TRUE(VerifyPacket(buf, len));
        EXPECT_EQ(LoadLE16(buf + 2), 0) << "verification leaves the field 0";
    }
}

TEST(Packet, RefusesDataThatDoesNotFit) {
    uint8_t buf[16];
    uint8_t data[9] = {};
    EXPECT_EQ(BuildPacket(buf, sizeof buf, 1, 0, 0, data, 8), 16u);
    EXPECT_EQ(BuildPacket(buf, sizeof buf, 1, 0, 0, data, 9), 0u);
    EXPECT_EQ(BuildPacket(buf, 7, 1, 0, 0, nullptr, 0), 0u);
}

TEST(Packet, AnyFlippedBitFailsVerification) {
    std::mt19937 rng(3);
    auto data = RandomBytes(rng, 37);
    uint8_t good[64];
    size_t len = BuildPacket(good, sizeof good, 500, 7, 9, data.data(), data.size());
    for (size_t bit = 0; bit < len * 8; ++bit) {
        uint8_t copy[64];
        std::memcpy(copy, good, len);
        copy[bit / 8] ^= uint8_t(1u << (bit % 8));
        EXPECT_FALSE(VerifyPacket(copy, len)) << "bit " << bit;
    }
}

TEST(Packet, ShortBlocksAreInvalidAndUntouched) {
    for (size_t n = 0; n < kHeaderSize; ++n) {
        std::vector<uint8_t> block(n, 0xAB);
        EXPECT_FALSE(VerifyPacket(block.empty() ? nullptr : block.data(), n));
        EXPECT_EQ(block, std::vector<uint8_t>(n, 0xAB));
    }
}
