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

void PacketQueue::Insert(Outgoing item) {
    auto at = std::upper_bound(items_.begin() + std::ptrdiff_t(head_), items_.end(), item.due,
                               [](Clock::time_point t, const Outgoing& o) { return t < o.due; });
    items_.insert(at, std::move(item));
}

Outgoing PacketQueue::Pop() {
    Outgoing out = std::move(items_[head_++]);
    if (head_ == items_.size()) {
        items_.clear();
        head_ = 0;
    } else if (head_ >= 64 && head_ * 2 >= items_.size()) {
        // A queue that never empties: drop the spent slots now and then.
        items_.erase(items_.begin(), items_.begin() + std::ptrdiff_t(head_));
        head_ = 0;
    }
    return out;
}

namespace {

// Inserts a packet by due time and wakes a pending read; the lock is held.
void InsertLocked(SimTerm* term, Outgoing item, int32_t delayMs) {
    item.due = Clock::now() + std::chrono::milliseconds(std::max(delayMs, 0));
    term->queue.Insert(std::move(item));
    term->cv.notify_all();
}

void InsertLocked(SimTerm* term, std::vector<uint8_t> bytes, int32_t delayMs) {
    Outgoing item;
    item.bytes = std::move(bytes);
    InsertLocked(term, std::move(item), delayMs);
}

} // namespace

// Packet buffers are recycled, so that a steady exchange allocates nothing here.
void Enqueue(SimTerm* term, const uint8_t* bytes, size_t length, int32_t delayMs) {
    std::lock_guard<std::mutex> lock(term->mu);
    std::vector<uint8_t> v = TakeSpare(term);
    v.assign(bytes, bytes + length);
    InsertLocked(term, std::move(v), delayMs);
}

void EnqueueParts(SimTerm* term, const uint8_t* head, size_t headLength, const uint8_t* tail,
                  size_t tailLength, std::shared_ptr<const void> keep, int32_t delayMs) {
    std::lock_guard<std::mutex> lock(term->mu);
    Outgoing item;
    item.bytes = TakeSpare(term);
    item.bytes.assign(head, head + headLength);
    item.tail = tailLength ? tail : nullptr;
    item.tailLength = tail ? tailLength : 0;
    item.keep = std::move(keep);
    InsertLocked(term, std::move(item), delayMs);
}

int32_t Deliver(const Outgoing& out, void* buffer, int32_t capacity) {
    if (capacity <= 0) return capacity;
    size_t room = size_t(capacity);
    size_t head = std::min(room, out.bytes.size());
    size_t tail = std::min(room - head, out.tailLength);
    auto* p = static_cast<uint8_t*>(buffer);
    if (head) std::memcpy(p, out.bytes.data(), head);
    if (tail) std::memcpy(p + head, out.tail, tail);
    return int32_t(head + tail);
}

void QueueModemAnswerLocked(SimTerm* term, std::string text, int32_t delayMs) {
    const auto due = Clock::now() + std::chrono::milliseconds(delayMs);
    auto at = std::upper_bound(term->modemQueue.begin(), term->modemQueue.end(), due,
                               [](Clock::time_point t, const ModemAnswer& a) { return t < a.due; });
    term->modemQueue.insert(at, {due, std::move(text)});
    term->cv.notify_all();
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
