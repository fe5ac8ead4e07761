#include "auth.h"

#include "os/os.h"

namespace qelvan {

uint32_t ReverseBits32(uint32_t v) {
    v = (v >> 1 & 0x55555555u) | (v & 0x55555555u) << 1;
    v = (v >> 2 & 0x33333333u) | (v & 0x33333333u) << 2;
    v = (v >> 4 & 0x0F0F0F0Fu) | (v & 0x0F0F0F0Fu) << 4;
    v = (v >> 8 & 0x00FF00FFu) | (v & 0x00FF00FFu) << 8;
    return v >> 16 | v << 16;
}

uint32_t MakeAuthAnswerWithTick(uint32_t authKey, uint16_t sessionId, uint8_t tick, uint32_t fixed) {
    uint32_t v = (ReverseBits32(authKey) + sessionId) ^ fixed;
    v = v >> 16 | v << 16;
    uint32_t t = tick;
    v ^= t | t << 8 | t << 24;
    return (v & 0xFF00FFFFu) | t << 16;
}

uint32_t MakeAuthAnswer(uint32_t authKey, uint16_t sessionId) {
    return MakeAuthAnswerWithTick(authKey, sessionId, uint8_t(os::TickCount()));
}

} // namespace qelvan
