// The authentication answer: bit reversal, the fixed bytes, the half swap and
// the tick byte.
#include "auth.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace qelvan;

TEST(AuthAnswer, ReverseBits) {
    struct Case {
        uint32_t in, out;
    } cases[] = {
        {0, 0},
        {1, 0x80000000u},
        {0x80000000u, 1},
        {0xFFFFFFFFu, 0xFFFFFFFFu},
        {0x0000000Fu, 0xF0000000u},
        {0x12345678u, 0x1E6A2C48u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReverseBits32(c.in), c.out) << std::hex << c.in;
}

// The default values of the build setting, bytes 3 to 0: D2 69 A5 3C.
constexpr uint32_t kDefaultFixed = 0xD269A53Cu;

// Worked by hand: key 1 reverses to 0x80000000; + id 0x0102 = 0x80000102;
// XOR D2 69 A5 3C = 0x5269A43E; halves swapped = 0xA43E5269; tick 0x10 XORs
// bytes 0, 1, 3 and replaces byte 2: 0xB4104279.
TEST(AuthAnswer, WorkedExample) {
    EXPECT_EQ(MakeAuthAnswerWithTick(1, 0x0102, 0x10, kDefaultFixed), 0xB4104279u);
}

// Key 0xFFFFFFFF + id 0xFFFF wraps to 0x0000FFFE; XOR gives 0xD2695AC2, swapped
// 0x5AC2D269; tick 0 clears byte 2, tick 0xFF flips the other three.
TEST(AuthAnswer, SumWrapsModulo32Bits) {
    EXPECT_EQ(MakeAuthAnswerWithTick(0xFFFFFFFFu, 0xFFFF, 0x00, kDefaultFixed), 0x5A00D269u);
    EXPECT_EQ(MakeAuthAnswerWithTick(0xFFFFFFFFu, 0xFFFF, 0xFF, kDefaultFixed), 0xA5FF2D96u);
}

// Other fixed values change the answer byte that their sum byte lands in after
// the half swap: sum bytes 1, 2, 3 land in answer bytes 3, 0, 1; sum byte 0
// lands in answer byte 2, which the tick replaces, so the answer never depends
// on the first value.
TEST(AuthAnswer, EachFixedValueReachesItsAnswerByte) {
    const uint32_t base = MakeAuthAnswerWithTick(1, 0x0102, 0x10, kDefaultFixed);
    EXPECT_EQ(MakeAuthAnswerWithTick(1, 0x0102, 0x10, kDefaultFixed ^ 0x000000FFu), base);
    EXPECT_EQ(MakeAuthAnswerWithTick(1, 0x0102, 0x10, kDefaultFixed ^ 0x0000FF00u), base ^ 0xFF000000u);
    EXPECT_EQ(MakeAuthAnswerWithTick(1, 0x0102, 0x10, kDefaultFixed ^ 0x00FF0000u), base ^ 0x000000FFu);
    EXPECT_EQ(MakeAuthAnswerWithTick(1, 0x0102, 0x10, kDefaultFixed ^ 0xFF000000u), base ^ 0x0000FF00u);
}

TEST(AuthAnswer, DiffersOnlyThroughTheTick) {
    EXPECT_NE(MakeAuthAnswerWithTick(7, 9, 1), MakeAuthAnswerWithTick(7, 9, 2));
    EXPECT_EQ(MakeAuthAnswerWithTick(7, 9, 3), MakeAuthAnswerWithTick(7, 9, 3));
}
