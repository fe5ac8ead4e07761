#include "send_command.h"

#include "exchange.h"
#include "packet.h"

namespace qelvan {

namespace {

constexpr uint32_t kRetryPauseMs = 100;

bool SentOnce(uint16_t command) { return command == 16 || command == 17 || (command >= 1001 && command <= 1007); }

bool Retried(uint16_t outcome, bool hasReplyBuffer) {
    return (outcome == reply::kDoneAlt && hasReplyBuffer) || outcome == sentinel::kNoReply ||
           outcome == sentinel::kTooLarge || outcome == sentinel::kChunkedReadFailed;
}

} // namespace

int32_t SendCommand(CommSession* s, uint16_t* commandWord, void* data, int32_t replyCapacity,
                    int32_t sendLength, int32_t timeoutMs) {
    const uint16_t command = *commandWord;
    const bool hasReplyBuffer = replyCapacity > 0 && data != nullptr;
    uint16_t outcome = command;
    int32_t result = 0;
    for (int tries = timeoutMs == 0 ? 1 : 2; tries > 0; --tries) {
        outcome = command;
        result = ExchangeCommand(s, &outcome, data, replyCapacity, sendLength, timeoutMs, false, nullptr);
        if (SentOnce(command)) break;
        if (outcome == reply::kDoneAlt && !hasReplyBuffer) {
            outcome = reply::kOk;
            break;
        }
        if (!Retried(outcome, hasReplyBuffer) || command == command::kConnect) break;
        os::SleepMs(kRetryPauseMs);
    }
    *commandWord = command == command::kDisconnect ? reply::kOk : outcome;
    return result;
}

} // namespace qelvan
