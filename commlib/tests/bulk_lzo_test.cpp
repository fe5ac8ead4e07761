#include "lzo_decompress.h"

#ifdef QV_MINILZO
#include "minilzo.h"
#else
#include <lzo/lzo1x.h>
#endif

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace qelvan {
namespace {

std::vector<uint8_t> Compress(const std::vector<uint8_t>& in) {
    EXPECT_EQ(lzo_init(), LZO_E_OK);
    std::vector<uint8_t> out(LzoMaxCompressedSize(in.size()));
    std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint n = out.size();
    EXPECT_EQ(lzo1x_1_compress(in.data(), in.size(), out.data(), &n, work.data()), LZO_E_OK);
    out.resize(n);
    return out;
}

std::vector<uint8_t> Sample(size_t n, bool compressible) {
    std::vector<uint8_t> v(n);
    std::mt19937 rng(7);
    for (size_t i = 0; i < n; ++i)
        v[i] = compressible ? uint8_t(i / 64) : uint8_t(rng());
    return v;
}

TEST(LzoDecompress, RoundTrips) {
    for (bool compressible : {true, false}) {
        for (size_t n : {1u, 100u, 65536u, 300000u}) {
            auto raw = Sample(n, compressible);
            auto packed = Compress(raw);
            EXPECT_LE(packed.size(), LzoMaxCompressedSize(n));
            std::vector<uint8_t> out(n);
            ASSERT_EQ(LzoDecompress(packed.data(), packed.size(), out.data(), out.size()), int64_t(n));
            EXPECT_EQ(out, raw);
        }
    }
}

// Every failure leaves the bytes past the output's capacity untouched.
TEST(LzoDecompress, RefusesDamagedOrOversizedStreamsWithinTheOutput) {
    auto raw = Sample(5000, true);
    auto packed = Compress(raw);
    auto truncated = std::vector<uint8_t>(packed.begin(), packed.begin() + long(packed.size() / 2));
    auto noise = Sample(2000, false);
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        size_t capacity;
    } cases[] = {
        {"output one byte short", packed, raw.size() - 1},
        {"truncated", truncated, raw.size()},
        {"noise", noise, raw.size()},
        {"empty", {}, raw.size()},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(c.capacity + 64, 0xA5);
        EXPECT_EQ(LzoDecompress(c.stream.data(), c.stream.size(), out.data(), c.capacity), -1) << c.name;
        for (size_t i = c.capacity; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xA5) << c.name;
    }
}

TEST(LzoDecompress, RandomCorruptionNeverEscapesTheOutput) {
    auto raw = Sample(20000, true);
    auto packed = Compress(raw);
    std::mt19937 rng(11);
    for (int round = 0; round < 500; ++round) {
        auto damaged = packed;
        for (int k = 0; k < 3; ++k)
            damaged[rng() % damaged.size()] = uint8_t(rng());
        std::vector<uint8_t> out(raw.size() + 32, 0x5A);
        int64_t n = LzoDecompress(damaged.data(), damaged.size(), out.data(), raw.size());
        EXPECT_LE(n, int64_t(raw.size()));
        for (size_t i = raw.size(); i < out.size(); ++i)
            ASSERT_EQ(out[i], 0x5A);
    }
}

} // namespace
} // namespace qelvan
