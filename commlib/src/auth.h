// The authentication answer of command 1102.
//
// answer = swap16( reverseBits(authKey) + sessionId  XOR  K3 K2 K1 K0 ),
// then bytes 0, 1 and 3 XOR T and byte 2 = T, where T is the low byte of the
// millisecond tick count, so that the answer differs from one set-up to the
// next. It goes out as 4 bytes, little-endian.
#pragma once

#include <cstdint>

namespace qelvan {

// The terminals' fixed values, XORed into bytes 0 to 3 (byte 0 least
// significant) of the keyed sum. Every terminal of the family checks the
// answer with these four; changing one locks the library out.
constexpr uint8_t kAuthByte0 = 0x3C;
constexpr uint8_t kAuthByte1 = 0xA5;
constexpr uint8_t kAuthByte2 = 0x69;
constexpr uint8_t kAuthByte3 = 0xD2;

uint32_t ReverseBits32(uint32_t v);

// The answer for a given tick byte; MakeAuthAnswer takes it from the clock.
uint32_t MakeAuthAnswerWithTick(uint32_t authKey, uint16_t sessionId, uint8_t tick);
uint32_t MakeAuthAnswer(uint32_t authKey, uint16_t sessionId);

} // namespace qelvan
