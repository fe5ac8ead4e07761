// What a bulk transfer needs from a session: the command exchange, direct
// packet reads from the transport, the receive buffer and the adaptive
// settings. The exports drive transfers over a session; tests and the fuzz
// target drive the same code over scripted links.
#pragma once

#include <cstdint>

namespace qelvan {

class BulkLink {
  public:
    virtual ~BulkLink() = default;

    // ExchangeCommand: sends the command in `commandWord` with `sendLength`
    // bytes of `data`, copies up to `replyCapacity` bytes of reply data back
    // into `data`. `timeoutCount`, when given, counts reply waits that ran out.
    virtual int32_t Exchange(uint16_t* commandWord, void* data, int32_t replyCapacity, int32_t sendLength,
                             int32_t timeoutMs, bool keepReaderPaused, int32_t* timeoutCount) = 0;

    // QELVAN_SENDCMD: the exchange with its retry rules.
    virtual int32_t SendCommand(uint16_t* commandWord, void* data, int32_t replyCapacity, int32_t sendLength,
                                int32_t timeoutMs) = 0;

    // One packet read straight from the transport into the receive buffer, at
    // most `capacity` bytes (never more than the buffer's size). Returns its
    // length; 0 or less when nothing came within `timeoutMs`.
    virtual int32_t ReadPacket(int32_t capacity, int32_t timeoutMs) = 0;

    // Lets the reader thread read again (`readEvent`).
    virtual void RearmReader() = 0;

    virtual uint8_t* recvBuffer() = 0;
    virtual int32_t recvBufferSize() const = 0;
    // Data bytes of the reply last taken, -1 when none.
    virtual int32_t replyDataLength() const = 0;
    virtual uint16_t replyNumber() const = 0;
    virtual void setReplyNumber(uint16_t number) = 0;

    virtual int32_t dataTimeout() const = 0;
    virtual void setDataTimeout(int32_t ms) = 0;
    virtual int32_t memoryChunk() const = 0;
    virtual void setMemoryChunk(int32_t bytes) = 0;

    virtual uint32_t TickCount() = 0;
    virtual void Pause(uint32_t ms) = 0;
};

// Re-arms the reader when a transfer ends, on every path.
class ReaderRearm {
  public:
    explicit ReaderRearm(BulkLink& link) : link_(link) {}
    ~ReaderRearm() { link_.RearmReader(); }
    ReaderRearm(const ReaderRearm&) = delete;
    ReaderRearm& operator=(const ReaderRearm&) = delete;

  private:
    BulkLink& link_;
};

} // namespace qelvan
