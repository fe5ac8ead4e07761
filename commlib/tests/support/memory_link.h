// The session state of a link that lives in memory (no session, no threads):
// the receive buffer, reply number, reply data length, the adaptive transfer
// settings and a clock that only moves when told. Test and fuzz links derive
// from it and answer exchanges and reads their own way.
#pragma once

#include "bulk_link.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qelvan {

class MemoryLink : public BulkLink {
  public:
    explicit MemoryLink(int32_t bufferSize) : buffer_(size_t(bufferSize)) {}

    uint8_t* recvBuffer() override { return buffer_.data(); }
    int32_t recvBufferSize() const override { return int32_t(buffer_.size()); }
    int32_t replyDataLength() const override { return replyDataLength_; }
    uint16_t replyNumber() const override { return replyNumber_; }
    void setReplyNumber(uint16_t n) override { replyNumber_ = n; }
    int32_t dataTimeout() const override { return dataTimeout_; }
    void setDataTimeout(int32_t ms) override { dataTimeout_ = ms; }
    int32_t memoryChunk() const override { return memoryChunk_; }
    void setMemoryChunk(int32_t bytes) override { memoryChunk_ = bytes; }
    uint32_t TickCount() override { return now_; }
    void Pause(uint32_t ms) override { now_ += ms; }

  protected:
    std::vector<uint8_t> buffer_;
    int32_t replyDataLength_ = -1;
    uint16_t replyNumber_ = 1;
    int32_t dataTimeout_ = 0;
    int32_t memoryChunk_ = 0;
    uint32_t now_ = 0;
};

} // namespace qelvan
