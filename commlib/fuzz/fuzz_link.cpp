#include "fuzz_link.h"

#include "packet.h"

#include <algorithm>
#include <cstring>

namespace qelvan::fuzz {

size_t Input::Take(uint8_t* out, size_t n) {
    n = std::min(n, size_t(end_ - p_));
    if (n) std::memcpy(out, p_, n);
    p_ += n;
    return n;
}

int32_t FuzzLink::Exchange(uint16_t* commandWord, void* data, int32_t replyCapacity, int32_t sendLength,
                           int32_t, bool, int32_t* timeoutCount) {
    if (sendLength < 0 || sendLength + int32_t(kHeaderSize) > recvBufferSize()) {
        *commandWord = sentinel::kTooLarge;
        return 0;
    }
    lastNumber_ = replyNumber_;
    replyNumber_ = uint16_t(replyNumber_ + 1);
    replyDataLength_ = -1;
    const uint8_t flags = in_.Byte();
    if (timeoutCount && (flags & 2)) ++*timeoutCount;
    if (in_.empty() || (flags & 1)) {
        *commandWord = sentinel::kNoReply;
        return -2;
    }
    const uint16_t code = in_.Word();
    const size_t wanted = std::min<size_t>(in_.Word(), buffer_.size() - kHeaderSize);
    std::vector<uint8_t> reply(wanted);
    reply.resize(in_.Take(reply.data(), wanted));
    BuildPacket(buffer_.data(), buffer_.size(), code, 0, lastNumber_, reply.data(), reply.size());
    replyDataLength_ = int32_t(reply.size());
    const int32_t n = std::min(replyDataLength_, replyCapacity);
    if (n > 0 && data) std::memcpy(data, reply.data(), size_t(n));
    *commandWord = code;
    return 0;
}

int32_t FuzzLink::ReadPacket(int32_t capacity, int32_t) {
    if (in_.empty()) return 0;
    const uint8_t flags = in_.Byte();
    const size_t room = size_t(std::min(capacity, recvBufferSize()));
    const size_t n = in_.Take(buffer_.data(), std::min<size_t>(in_.Word(), room));
    if (n >= kHeaderSize && (flags & 2)) StoreLE16(buffer_.data() + 6, lastNumber_);
    if (n >= kHeaderSize && (flags & 1)) {
        StoreLE16(buffer_.data() + 2, 0);
        StoreLE16(buffer_.data() + 2, ComputeChecksum(buffer_.data(), n));
    }
    return int32_t(n);
}

} // namespace qelvan::fuzz
