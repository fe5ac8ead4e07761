// The built-in terminal: connect, authentication, disconnect and an echo for
// every other command.
#include "simterm_state.h"

#include "auth.h"
#include "packet.h"

namespace simterm {

namespace {

uint32_t Reverse(uint32_t v) {
    uint32_t r = 0;
    for (int bit = 0; bit < 32; ++bit)
        if (v & (1u << bit)) r |= 1u << (31 - bit);
    return r;
}

} // namespace

// The terminal recomputes the answer with the tick byte the library used
// (byte 2) and compares all four bytes.
bool AuthAnswerMatches(uint32_t key, uint16_t sessionId, uint32_t answer) {
    uint8_t tick = uint8_t(answer >> 16);
    uint8_t sum[4];
    qelvan::StoreLE32(sum, Reverse(key) + sessionId);
    // The same build setting as the library's: the terminals' values are not known here.
    const uint8_t fixed[4] = {qelvan::kAuthByte0, qelvan::kAuthByte1, qelvan::kAuthByte2, qelvan::kAuthByte3};
    for (int i = 0; i < 4; ++i)
        sum[i] ^= fixed[i];
    uint8_t swapped[4] = {sum[2], sum[3], sum[0], sum[1]};
    uint8_t expected[4] = {uint8_t(swapped[0] ^ tick), uint8_t(swapped[1] ^ tick), tick,
                           uint8_t(swapped[3] ^ tick)};
    return qelvan::LoadLE32(expected) == answer;
}

void AnswerBuiltin(SimTerm* term, const uint8_t* packet, int32_t length) {
    if (length < int32_t(qelvan::kHeaderSize)) return;
    qelvan::PacketHeader h = qelvan::ReadHeader(packet);
    const uint8_t* data = packet + qelvan::kHeaderSize;
    size_t dataLength = size_t(length) - qelvan::kHeaderSize;
    uint16_t sessionId, code;
    uint32_t key;
    bool refuse;
    {
        std::lock_guard<std::mutex> lock(term->mu);
        sessionId = term->sessionId;
        code = term->authRequired ? qelvan::reply::kAuthRequired : qelvan::reply::kOk;
        key = term->authKey;
        refuse = term->refuseAllAuth;
    }
    switch (h.command) {
    case qelvan::command::kConnect:
        EnqueuePacket(term, code, sessionId, h.replyNumber, nullptr, 0, 0);
        return;
    case qelvan::command::kAuthenticate: {
        bool ok = !refuse && dataLength == 4 && AuthAnswerMatches(key, sessionId, qelvan::LoadLE32(data));
        EnqueuePacket(term, ok ? qelvan::reply::kOk : qelvan::reply::kFailed, sessionId, h.replyNumber,
                      nullptr, 0, 0);
        return;
    }
    case qelvan::command::kDisconnect:
        EnqueuePacket(term, qelvan::reply::kOk, sessionId, h.replyNumber, nullptr, 0, 0);
        return;
    case qelvan::kEventAck:
        return;
    default:
        EnqueuePacket(term, qelvan::reply::kOk, 0, h.replyNumber, data, dataLength, 0);
    }
}

} // namespace simterm
