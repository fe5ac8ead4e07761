// A terminal whose every answer comes from the fuzzer's input.
//
// Exchange: one reply record   [flags][code lo][code hi][length lo][length hi][data...]
//   flags bit 0: no reply at all (-2); bit 1: a reply wait ran out first.
// ReadPacket: one packet record [flags][length lo][length hi][bytes...]
//   length 0: nothing came; flags bit 0: fix the checksum; bit 1: carry the
//   number of the request last sent (so that chunks are taken).
// An exhausted input answers nothing, so every transfer ends.
#pragma once

#include "memory_link.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qelvan::fuzz {

class Input {
  public:
    Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool empty() const { return p_ == end_; }
    uint8_t Byte() { return empty() ? 0 : *p_++; }
    uint16_t Word() { return uint16_t(Byte() | Byte() << 8); }
    uint32_t Int() { return uint32_t(Word()) | uint32_t(Word()) << 16; }
    // Up to n bytes, fewer when the input ends.
    size_t Take(uint8_t* out, size_t n);

  private:
    const uint8_t* p_;
    const uint8_t* end_;
};

class FuzzLink : public MemoryLink {
  public:
    FuzzLink(Input& in, int32_t bufferSize) : MemoryLink(bufferSize), in_(in) {}

    int32_t Exchange(uint16_t* commandWord, void* data, int32_t replyCapacity, int32_t sendLength,
                     int32_t timeoutMs, bool keepReaderPaused, int32_t* timeoutCount) override;
    int32_t SendCommand(uint16_t* commandWord, void* data, int32_t replyCapacity, int32_t sendLength,
                        int32_t timeoutMs) override {
        return Exchange(commandWord, data, replyCapacity, sendLength, timeoutMs, false, nullptr);
    }
    int32_t ReadPacket(int32_t capacity, int32_t timeoutMs) override;
    void RearmReader() override {}
    // Every look at the clock moves it, so that no wait depends on the input.
    uint32_t TickCount() override { return now_ += 7; }

  private:
    Input& in_;
    uint16_t lastNumber_ = 0;
};

} // namespace qelvan::fuzz
