// The session record: everything one session with a terminal owns.
//
// Set-up creates it zero-filled and fills it, QELVAN_CLOSE frees it; the caller
// holds it as an opaque handle. The caller's thread and the session's reader
// thread both use it: fields that both touch are atomics, and the four events
// order the rest (the reader writes `recvBuffer` and then sets `replyEvent`; the
// exchange reads the buffer only after that event).
#pragma once

#include "os/os.h"
#include "qelvanlink.h"
#include "varnel.h"

#include <atomic>
#include <cstdint>

namespace qelvan {

constexpr int32_t kRequestAreaSize = 65536;    // ExchangeCommand builds requests here
constexpr int32_t kLargeReceiveBuffer = 65536; // transports named "TCP..."
constexpr int32_t kSmallReceiveBuffer = 1032;  // every other transport, and QELVAN_INITEX
constexpr int32_t kPolledReadCapacity = 1032;  // polled reads and drains read at most this
constexpr int32_t kPhoneNumberSize = 20;       // 19 characters and the NUL

struct ReaderThread; // reader.h

// The gate by which the caller's thread pauses the reader at safe points.
enum ReaderGate : int {
    kGateOpen = 0,    // the reader may handle packets
    kGatePaused = 1,  // the reader starts no read and handles no packet
    kGateHanding = 2, // the reader is judging a packet or handing a reply over; a pause waits for it
};

struct CommSession {
    // Transport library and its bound functions.
    intptr_t transportHandle = 0;
    os::Library transportModule = nullptr;
    VARNEL_INIT_FN transportInit = nullptr;
    VARNEL_CLOSE_FN transportClose = nullptr;
    VARNEL_SEND_FN transportSend = nullptr;
    VARNEL_READ_FN transportRead = nullptr;
    VARNEL_TERMINALREAD_FN transportTerminalRead = nullptr; // may be null
    VARNEL_NAME_FN transportName = nullptr;                 // QELVAN_INIT only

    // Reader thread and the four manual-reset events.
    ReaderThread* readerThread = nullptr; // null in polling mode
    os::Event replyEvent = nullptr;       // the receive buffer holds the awaited reply or modem answer
    os::Event readEvent = nullptr;        // the reader may read
    os::Event idleEvent = nullptr;        // the reader is not inside VARNEL_READ
    os::Event stopEvent = nullptr;        // the reader must end

    QELVAN_EVENT_CALLBACK eventCallback = nullptr;

    // Protocol state.
    std::atomic<uint16_t> sessionId{0};
    std::atomic<uint16_t> replyNumber{0};
    std::atomic<int32_t> replyDataLength{0}; // data bytes of the reply last taken; -1 = none
    // Set while an exchange waits for its reply (thread mode). The reader hands
    // a reply over only against it and clears it in doing so: once per wait.
    std::atomic<bool> replyAwaited{false};

    // Adaptive transfer settings: 0 after set-up, kept for the session's life.
    int32_t dataTimeout = 0; // reply time-out of each upload chunk, ms
    int32_t memoryChunk = 0; // block size of reads of the terminal's buffer, bytes

    // One received packet at a time, header included. Only the caller's thread
    // changes the pointer (when a stuck reader is replaced).
    uint8_t* recvBuffer = nullptr;
    int32_t recvBufferSize = 0;

    intptr_t callbackContext = 0;

    // Modem state. The reader takes its modem branch while phoneNumber[0] is
    // not NUL; that character is read and written through std::atomic_ref.
    char phoneNumber[kPhoneNumberSize] = {};
    bool modemMode = false;
    std::atomic<int32_t> modemCommandLength{0};
    std::atomic<int32_t> modemCommandKind{0};

    bool pollingMode = false;
    VARNEL_SENDTOMODEM_FN transportSendToModem = nullptr;
    VARNEL_READFROMMODEM_FN transportReadFromModem = nullptr;

    // The reader's pause gate (see ReaderGate) and the event it waits on while paused.
    std::atomic<int> readerGate{kGateOpen};
    os::Event resumeEvent = nullptr;

    // Reads into recvBuffer by a transfer that holds the reader. A packet that
    // the reader read before this count changed has been overwritten.
    std::atomic<uint32_t> directReads{0};

    // Readers replaced while stuck in VARNEL_READ: closing joins them before the
    // transport and their buffers go.
    ReaderThread* retiredReaders = nullptr;

    uint8_t requestArea[kRequestAreaSize];
};

} // namespace qelvan
