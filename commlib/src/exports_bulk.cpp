// The bulk transfer exports: uploads, chunked downloads, buffer reads,
// buffered and table reads. A null handle, command word or buffer gives a
// failure result, never a dereference.
#include "qelvanlink.h"

#include "memory_block_reads.h"
#include "buffered_table_reads.h"
#include "bulk_session_link.h"
#include "download.h"
#include "packet.h"
#include "upload.h"

#include <algorithm>

using namespace qelvan;

namespace {

CommSession* Session(void* handle) {
    return static_cast<CommSession*>(handle);
}
uint8_t* Bytes(void* p) {
    return static_cast<uint8_t*>(p);
}
const uint8_t* Bytes(const void* p) {
    return static_cast<const uint8_t*>(p);
}

// A buffer that is absent holds nothing, whatever size the caller claims.
int32_t Room(const void* buffer, int32_t capacity) {
    return buffer ? capacity : 0;
}

// True (and -2 in the command word when there is one) for a null handle or word.
bool Unusable(void* session, uint16_t* commandWord) {
    if (commandWord == nullptr) return true;
    if (session != nullptr) return false;
    *commandWord = sentinel::kNoReply;
    return true;
}

} // namespace

extern "C" {

QELVAN_API int32_t QELVAN_CALL QELVAN_SENDDATA(void* session, const void* data, int32_t length,
                                               int32_t timeoutMs) {
    if (session == nullptr) return 0;
    SessionLink link(Session(session));
    return SendData(link, Bytes(data), length, timeoutMs);
}

QELVAN_API int32_t QELVAN_CALL QELVAN_SENDCMDDATA(void* session, uint16_t* commandWord, const void* data,
                                                  int32_t dataLength, const void* param, int32_t paramLength,
                                                  int32_t timeoutMs) {
    if (Unusable(session, commandWord)) return 0;
    SessionLink link(Session(session));
    return SendCommandWithData(link, commandWord, Bytes(data), dataLength, Bytes(param), paramLength,
                               timeoutMs);
}

QELVAN_API int32_t QELVAN_CALL QELVAN_READDATA1(void* session, uint16_t* commandWord, void* data,
                                                int32_t capacity, int32_t paramLength, int32_t verify,
                                                int32_t timeoutMs) {
    if (Unusable(session, commandWord)) return 0;
    SessionLink link(Session(session));
    const int32_t room = Room(data, capacity);
    DownloadRequest request{Bytes(data),       paramLength, Bytes(data), room,
                            std::max(room, 0), verify != 0, timeoutMs};
    return ReadData1(link, commandWord, request);
}

QELVAN_API int32_t QELVAN_CALL QELVAN_READMEMORY(void* session, int32_t commandCode, int32_t offset,
                                                 int32_t length, int32_t maxChunk, int32_t tries, void* out) {
    if (session == nullptr) return memory_read_failure::kEnded;
    SessionLink link(Session(session));
    return ReadMemory(link, commandCode, offset, length, maxChunk, tries, Bytes(out));
}

QELVAN_API int32_t QELVAN_CALL QELVAN_READDATA2(void* session, uint16_t* commandWord, void* data,
                                                int32_t capacity, int32_t paramLength, int32_t maxChunk,
                                                int32_t timeoutMs) {
    if (Unusable(session, commandWord)) return -1;
    SessionLink link(Session(session));
    BufferedReadRequest request{Bytes(data),          paramLength, Bytes(data),
                                Room(data, capacity), maxChunk,    timeoutMs};
    return ReadData2(link, commandWord, request);
}

QELVAN_API int32_t QELVAN_CALL QELVAN_READDB(void* session, int32_t tableId, int32_t maxChunk, void* out,
                                             int32_t* capacity) {
    if (session == nullptr) return -1;
    SessionLink link(Session(session));
    return ReadTable(link, tableId, maxChunk, Bytes(out), capacity ? Room(out, *capacity) : 0);
}

QELVAN_API int32_t QELVAN_CALL QELVAN_READDATA(void* session, uint16_t* commandWord, void* data,
                                               int32_t capacity, int32_t paramLength, int32_t maxChunk,
                                               int32_t timeoutMs) {
    if (Unusable(session, commandWord)) return 0;
    SessionLink link(Session(session));
    return ReadAny(link, commandWord, Bytes(data), Room(data, capacity), paramLength, maxChunk, timeoutMs);
}

} // extern "C"
