// The session exports: set-up, close, last error and the command exchange.
#include "qelvanlink.h"

#include "exchange.h"
#include "packet.h"
#include "process_state.h"
#include "send_command.h"
#include "session_lifecycle.h"

using namespace qelvan;

extern "C" {

QELVAN_API void* QELVAN_CALL QELVAN_INIT(const char* transportFile, intptr_t p1, intptr_t p2, intptr_t p3,
                                         QELVAN_EVENT_CALLBACK cb, intptr_t context, uint32_t authKey,
                                         int32_t connectTimeoutMs) {
    return OpenSession({transportFile, p1, p2, p3, cb, context, authKey, false, nullptr, connectTimeoutMs});
}

QELVAN_API void* QELVAN_CALL QELVAN_INITEX(const char* transportFile, intptr_t p1, intptr_t p2, intptr_t p3,
                                           QELVAN_EVENT_CALLBACK cb, intptr_t context, uint32_t authKey,
                                           const char* phoneNumber) {
    return OpenSession({transportFile, p1, p2, p3, cb, context, authKey, true, phoneNumber, 0});
}

QELVAN_API void QELVAN_CALL QELVAN_CLOSE(void* session) {
    if (session) CloseSession(static_cast<CommSession*>(session));
}

QELVAN_API int32_t QELVAN_CALL QELVAN_LASTERROR(void) { return lastError.load(); }

QELVAN_API int32_t QELVAN_CALL QELVAN_SENDCMD(void* session, uint16_t* commandWord, void* data,
                                              int32_t replyCapacity, int32_t sendLength, int32_t timeoutMs) {
    if (commandWord == nullptr) return kNoReplyResult;
    if (session == nullptr) {
        *commandWord = sentinel::kNoReply;
        return kNoReplyResult;
    }
    return SendCommand(static_cast<CommSession*>(session), commandWord, data, replyCapacity, sendLength,
                       timeoutMs);
}

} // extern "C"
