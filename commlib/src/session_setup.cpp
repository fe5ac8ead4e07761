#include "session_lifecycle.h"

#include "auth.h"
#include "modem.h"
#include "packet.h"
#include "process_state.h"
#include "reader.h"
#include "send_command.h"
#include "transport.h"

#include <cstring>
#include <new>

namespace qelvan {

namespace {

constexpr int32_t kAuthTimeoutMs = 5000;
constexpr int32_t kConnectAfterDialMs = 9000;
constexpr int32_t kExtendedConnectMs = 5000;

bool PhoneTooLong(const char* phone) { return phone && strnlen(phone, kPhoneNumberSize) >= kPhoneNumberSize; }

bool HasPhone(const SetupArgs& a) { return a.extended && a.phoneNumber && a.phoneNumber[0] != '\0'; }

int32_t ReceiveBufferSize(const CommSession* s, bool extended) {
    if (extended) return kSmallReceiveBuffer;
    const char* name = s->transportName(nullptr);
    return name && std::strncmp(name, "TCP", 3) == 0 ? kLargeReceiveBuffer : kSmallReceiveBuffer;
}

bool CreateEvents(CommSession* s) {
    s->replyEvent = os::EventCreate(false);
    s->readEvent = os::EventCreate(false);
    s->idleEvent = os::EventCreate(true);
    s->stopEvent = os::EventCreate(false);
    s->resumeEvent = os::EventCreate(true);
    return s->replyEvent && s->readEvent && s->idleEvent && s->stopEvent && s->resumeEvent;
}

CommSession* Fail(CommSession* s) {
    ReleaseSession(s);
    return nullptr;
}

// Loads and binds the transport and sizes the receive buffer. Returns false
// with `keepError` set when the failure must leave lastError unchanged.
bool PrepareTransport(CommSession* s, const SetupArgs& a, bool* keepError) {
    *keepError = true;
    s->transportModule = os::LibraryLoad(a.transportFile);
    if (s->transportModule == nullptr) return false;
    if (HasPhone(a)) {
        std::memcpy(s->phoneNumber, a.phoneNumber, std::strlen(a.phoneNumber) + 1);
        s->modemMode = true;
    }
    BindSet set = !a.extended ? BindSet::Init : s->modemMode ? BindSet::ExtendedModem : BindSet::Extended;
    const bool bound = BindTransport(s, set);
    if (a.extended || s->transportName) {
        s->recvBufferSize = ReceiveBufferSize(s, a.extended);
        s->recvBuffer = new (std::nothrow) uint8_t[size_t(s->recvBufferSize)]();
        if (s->recvBuffer == nullptr) return false;
    }
    s->eventCallback = a.callback;
    s->pollingMode = !a.extended && a.callback == nullptr;
    lastError.store(QELVAN_ERR_TRANSPORT_FUNCTION);
    *keepError = false;
    return bound;
}

bool Authenticate(CommSession* s, uint32_t authKey) {
    uint8_t answer[4];
    StoreLE32(answer, MakeAuthAnswer(authKey, s->sessionId.load()));
    uint16_t word = command::kAuthenticate;
    SendCommand(s, &word, answer, 4, 4, kAuthTimeoutMs);
    return word == reply::kOk;
}

// Connects (after dialling, for a modem session) and authenticates when asked.
// Returns the final lastError value.
int32_t Connect(CommSession* s, const SetupArgs& a) {
    lastError.store(QELVAN_ERR_CONNECTING);
    const int32_t connectFailure = s->modemMode ? QELVAN_ERR_MODEM : QELVAN_ERR_CONNECT;
    int32_t timeout = a.extended ? kExtendedConnectMs : a.connectTimeoutMs;
    if (s->modemMode) {
        if (!DialModem(s)) return QELVAN_ERR_MODEM;
        std::atomic_ref<char>(s->phoneNumber[0]).store('\0'); // the reader reads packets from now on
        timeout = kConnectAfterDialMs;
    }
    uint16_t word = command::kConnect;
    int32_t result = SendCommand(s, &word, nullptr, 0, 0, timeout);
    if (word != reply::kOk && word != reply::kAuthRequired) return connectFailure;
    s->sessionId.store(uint16_t(result));
    s->replyNumber.store(1);
    if (word == reply::kOk) return QELVAN_OK;
    lastError.store(QELVAN_ERR_AUTH);
    return Authenticate(s, a.authKey) ? QELVAN_OK : QELVAN_ERR_AUTH;
}

} // namespace

CommSession* OpenSession(const SetupArgs& a) {
    if (a.extended && PhoneTooLong(a.phoneNumber)) {
        lastError.store(QELVAN_ERR_MODEM);
        return nullptr;
    }
    auto* s = new (std::nothrow) CommSession;
    if (s == nullptr) return nullptr;
    bool keepError = false;
    if (!PrepareTransport(s, a, &keepError)) return Fail(s);
    lastError.store(QELVAN_ERR_TRANSPORT_INIT);
    s->transportHandle = s->transportInit(a.p1, a.p2, a.p3);
    if (s->transportHandle == 0) return Fail(s);
    lastError.store(QELVAN_ERR_EVENTS);
    s->callbackContext = a.context;
    if (!CreateEvents(s)) return Fail(s);
    os::EventSet(s->readEvent);
    if (!s->pollingMode && !StartReader(s)) {
        lastError.store(QELVAN_ERR_THREAD);
        return Fail(s);
    }
    int32_t outcome = Connect(s, a);
    lastError.store(outcome);
    return outcome == QELVAN_OK ? s : Fail(s);
}

} // namespace qelvan
