// The authentication answer of command 1102.
//
// answer = swap16( reverseBits(authKey) + sessionId  XOR  K3 K2 K1 K0 ),
// then bytes 0, 1 and 3 XOR T and byte 2 = T, where T is the low byte of the
// millisecond tick count, so that the answer differs from one set-up to the
// next. It goes out as 4 bytes, little-endian.
#pragma once

#include <cstdint>

namespace qelvan {

// The four one-byte values XORed into bytes 0 to 3 (byte 0 least significant)
// of the keyed sum (byte 0 lands where the tick byte is sent, so it does not show
// in the answer): the values that terminals are set up to expect. They are a build
// setting (the CMake cache variables QV_AUTH_BYTE_0 to QV_AUTH_BYTE_3, see the
// README); the defaults, 0x3C 0xA5 0x69 0xD2, are the values this library has
// always sent. The simulated terminal is built with the same setting, so no
// test here shows which values real terminals expect.
#if !defined(QV_AUTH_BYTE_0) || !defined(QV_AUTH_BYTE_1) || !defined(QV_AUTH_BYTE_2) ||                      \
    !defined(QV_AUTH_BYTE_3)
#error "QV_AUTH_BYTE_0 to QV_AUTH_BYTE_3 come from the build (commlib/CMakeLists.txt)"
#endif
constexpr uint8_t kAuthByte0 = QV_AUTH_BYTE_0;
constexpr uint8_t kAuthByte1 = QV_AUTH_BYTE_1;
constexpr uint8_t kAuthByte2 = QV_AUTH_BYTE_2;
constexpr uint8_t kAuthByte3 = QV_AUTH_BYTE_3;

// The four values as one little-endian word, as MakeAuthAnswerWithTick takes them.
constexpr uint32_t kAuthFixed = uint32_t(kAuthByte0) | uint32_t(kAuthByte1) << 8 |
                                uint32_t(kAuthByte2) << 16 | uint32_t(kAuthByte3) << 24;

uint32_t ReverseBits32(uint32_t v);

// The answer for a given tick byte and fixed values; MakeAuthAnswer takes the
// tick from the clock and the build's values.
uint32_t MakeAuthAnswerWithTick(uint32_t authKey, uint16_t sessionId, uint8_t tick,
                                uint32_t fixed = kAuthFixed);
uint32_t MakeAuthAnswer(uint32_t authKey, uint16_t sessionId);

} // namespace qelvan
