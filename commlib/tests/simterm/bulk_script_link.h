// An in-process terminal for the transfer logic: exchanges are answered by a
// test's function at once, chunk packets wait in a queue for the direct reads,
// and time is a counter. No threads, no transport: cases run in microseconds
// and say exactly what went over the link.
#pragma once

#include "memory_link.h"
#include "packet.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

namespace qelvan::testing {

struct LinkRequest {
    uint16_t command;
    uint16_t number; // the reply number the request carried
    std::vector<uint8_t> data;
    int32_t replyCapacity, timeoutMs;
    bool keepReaderPaused, viaSendCommand;
};

struct LinkReply {
    uint16_t word = reply::kOk; // reply code, or a sentinel (0xFFFE: no reply)
    uint16_t value = 0;
    std::vector<uint8_t> data;
    int32_t timeouts = 0;   // reply waits that ran out
    bool sent = true;       // false: no send succeeded, the number stays
    uint32_t elapsedMs = 0; // time the exchange took
};

class ScriptLink : public MemoryLink {
  public:
    using Answer = std::function<LinkReply(ScriptLink&, const LinkRequest&)>;

    explicit ScriptLink(int32_t bufferSize = 1032) : MemoryLink(bufferSize) {}

    Answer answer = [](ScriptLink&, const LinkRequest&) { return LinkReply{}; };
    std::vector<LinkRequest> requests;
    int rearms = 0;
    int reads = 0;

    // A chunk packet (or any packet) for the direct reads.
    void Queue(uint16_t command, uint16_t sessionIdWord, uint16_t number, const std::vector<uint8_t>& data,
               bool corrupt = false) {
        std::vector<uint8_t> p(kHeaderSize + data.size());
        BuildPacket(p.data(), p.size(), command, sessionIdWord, number, data.data(), data.size());
        if (corrupt) p[2] ^= 0x01;
        incoming_.push_back(std::move(p));
    }
    void QueueRaw(std::vector<uint8_t> bytes) { incoming_.push_back(std::move(bytes)); }
    size_t pending() const { return incoming_.size(); }
    void Advance(uint32_t ms) { now_ += ms; }

    int32_t Exchange(uint16_t* commandWord, void* data, int32_t replyCapacity, int32_t sendLength,
                     int32_t timeoutMs, bool keepReaderPaused, int32_t* timeoutCount) override {
        return Run(commandWord, data, replyCapacity, sendLength, timeoutMs, keepReaderPaused, timeoutCount,
                   false);
    }
    int32_t SendCommand(uint16_t* commandWord, void* data, int32_t replyCapacity, int32_t sendLength,
                        int32_t timeoutMs) override {
        return Run(commandWord, data, replyCapacity, sendLength, timeoutMs, false, nullptr, true);
    }
    int32_t ReadPacket(int32_t capacity, int32_t) override {
        ++reads;
        if (incoming_.empty()) return 0;
        std::vector<uint8_t> p = std::move(incoming_.front());
        incoming_.pop_front();
        size_t n = std::min(p.size(), size_t(std::min<int32_t>(capacity, recvBufferSize())));
        std::memcpy(buffer_.data(), p.data(), n);
        return int32_t(n);
    }
    void RearmReader() override { ++rearms; }

  private:
    int32_t Run(uint16_t* commandWord, void* data, int32_t replyCapacity, int32_t sendLength,
                int32_t timeoutMs, bool keepPaused, int32_t* timeoutCount, bool viaSendCommand) {
        if (sendLength < 0 || sendLength + int32_t(kHeaderSize) > recvBufferSize()) {
            *commandWord = 0xFFFD;
            return 0;
        }
        const auto* bytes = static_cast<const uint8_t*>(data);
        LinkRequest req{*commandWord,
                        replyNumber_,
                        std::vector<uint8_t>(bytes, bytes + (sendLength > 0 ? sendLength : 0)),
                        replyCapacity,
                        timeoutMs,
                        keepPaused,
                        viaSendCommand};
        requests.push_back(req);
        LinkReply r = answer(*this, req);
        now_ += r.elapsedMs;
        if (timeoutCount) *timeoutCount += r.timeouts;
        if (r.sent) replyNumber_ = uint16_t(req.number + 1);
        replyDataLength_ = -1;
        if (r.word == 0xFFFE || r.word == 0xFFFD) {
            *commandWord = r.word;
            return r.word == 0xFFFE ? -2 : 0;
        }
        BuildPacket(buffer_.data(), buffer_.size(), r.word, r.value, req.number, r.data.data(),
                    r.data.size());
        replyDataLength_ = int32_t(r.data.size());
        int32_t n = std::min(replyDataLength_, replyCapacity);
        if (n > 0) std::memcpy(data, r.data.data(), size_t(n));
        *commandWord = r.word;
        return r.value;
    }

    std::deque<std::vector<uint8_t>> incoming_;
};

// Answers a read with 1500 (total, chunk size) and queues `bytes` as chunk
// packets under the request's number, in the given order (all when empty).
inline LinkReply AnnounceChunks(ScriptLink& link, const LinkRequest& req, const std::vector<uint8_t>& bytes,
                                int32_t chunkSize, std::vector<int> order = {}) {
    const int32_t total = int32_t(bytes.size());
    const int32_t n = (total + chunkSize - 1) / chunkSize;
    if (order.empty())
        for (int i = 0; i < n; ++i)
            order.push_back(i);
    for (int i : order) {
        size_t from = size_t(i) * size_t(chunkSize);
        size_t to = std::min(bytes.size(), from + size_t(chunkSize));
        link.Queue(0, uint16_t(i), req.number,
                   std::vector<uint8_t>(bytes.begin() + long(from), bytes.begin() + long(to)));
    }
    LinkReply r;
    r.word = reply::kChunked;
    r.data.resize(8);
    StoreLE32(r.data.data(), uint32_t(total));
    StoreLE32(r.data.data() + 4, uint32_t(chunkSize));
    return r;
}

inline std::vector<uint8_t> Pattern(size_t n, uint32_t seed = 1) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        v[i] = uint8_t(seed >> 16);
    }
    return v;
}

} // namespace qelvan::testing
