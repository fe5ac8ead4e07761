// The terminal's outgoing queue: packets and modem answers, each due at a time.
#include "simterm_state.h"

#include "packet.h"

#include <algorithm>
#include <cstring>

namespace simterm {

namespace {

std::vector<uint8_t> TakeSpare(SimTerm* term) {
    if (term->spare.empty()) return {};
    std::vector<uint8_t> v = std::move(term->spare.back());
    term->spare.pop_back();
    return v;
}

} // namespace

namespace {

// Inserts a packet by due time and wakes a pending read; the lock is held.
void InsertLocked(SimTerm* term, std::vector<uint8_t> bytes, int32_t delayMs) {
    auto due = Clock::now() + std::chrono::milliseconds(std::max(delayMs, 0));
    auto at = std::upper_bound(term->queue.begin(), term->queue.end(), due,
                               [](Clock::time_point t, const Outgoing& o) { return t < o.due; });
    term->queue.insert(at, Outgoing{due, std::move(bytes)});
    term->cv.notify_all();
}

} // namespace

// Packet buffers are recycled, so that a steady exchange allocates nothing here.
void Enqueue(SimTerm* term, const uint8_t* bytes, size_t length, int32_t delayMs) {
    std::lock_guard<std::mutex> lock(term->mu);
    std::vector<uint8_t> v = TakeSpare(term);
    v.assign(bytes, bytes + length);
    InsertLocked(term, std::move(v), delayMs);
}

void EnqueuePacket(SimTerm* term, uint16_t command, uint16_t sessionIdWord, uint16_t replyNumber,
                   const void* data, size_t dataLength, int32_t delayMs) {
    std::lock_guard<std::mutex> lock(term->mu);
    std::vector<uint8_t> v = TakeSpare(term);
    v.resize(qelvan::kHeaderSize + dataLength);
    qelvan::BuildPacket(v.data(), v.size(), command, sessionIdWord, replyNumber, data, dataLength);
    InsertLocked(term, std::move(v), delayMs);
}

void EnqueueScripted(SimTerm* term, const SimReply& reply, const uint8_t* request) {
    if (reply.silent) return;
    uint16_t number = uint16_t(qelvan::ReadHeader(request).replyNumber + reply.numberOffset);
    size_t dataLength = reply.data ? size_t(std::max(reply.dataLength, 0)) : 0;
    std::vector<uint8_t> packet(qelvan::kHeaderSize + dataLength);
    qelvan::BuildPacket(packet.data(), packet.size(), reply.code, reply.value, number, reply.data, dataLength);
    if (reply.corrupt) packet[2] ^= 0x01;
    Enqueue(term, packet.data(), packet.size(), reply.delayMs);
}

} // namespace simterm
