// Transfers over a live session: the exchange, QELVAN_SENDCMD's retries and
// direct reads of the session's transport while the reader thread is held.
#pragma once

#include "bulk_link.h"
#include "session.h"

namespace qelvan {

class SessionLink : public BulkLink {
  public:
    explicit SessionLink(CommSession* session) : s_(session) {}

    int32_t Exchange(uint16_t* commandWord, void* data, int32_t replyCapacity, int32_t sendLength,
                     int32_t timeoutMs, bool keepReaderPaused, int32_t* timeoutCount) override;
    int32_t SendCommand(uint16_t* commandWord, void* data, int32_t replyCapacity, int32_t sendLength,
                        int32_t timeoutMs) override;
    int32_t ReadPacket(int32_t capacity, int32_t timeoutMs) override;
    void RearmReader() override;

    uint8_t* recvBuffer() override { return s_->recvBuffer; }
    int32_t recvBufferSize() const override { return s_->recvBufferSize; }
    int32_t replyDataLength() const override { return s_->replyDataLength.load(); }
    uint16_t replyNumber() const override { return s_->replyNumber.load(); }
    void setReplyNumber(uint16_t number) override { s_->replyNumber.store(number); }
    int32_t dataTimeout() const override { return s_->dataTimeout; }
    void setDataTimeout(int32_t ms) override { s_->dataTimeout = ms; }
    int32_t memoryChunk() const override { return s_->memoryChunk; }
    void setMemoryChunk(int32_t bytes) override { s_->memoryChunk = bytes; }
    uint32_t TickCount() override;
    void Pause(uint32_t ms) override;

  protected:
    // One VARNEL_READ into the receive buffer, the reader already held.
    virtual int32_t ReadTransport(int32_t capacity, int32_t timeoutMs);
    CommSession* session() const { return s_; }

  private:
    void HoldForDirectReads();

    CommSession* s_;
    bool held_ = false; // the reader is kept out of the transport for our reads
};

} // namespace qelvan
