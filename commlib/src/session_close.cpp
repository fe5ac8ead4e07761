#include "session_lifecycle.h"

#include "modem.h"
#include "packet.h"
#include "reader.h"
#include "send_command.h"

namespace qelvan {

namespace {

constexpr int32_t kDisconnectTimeoutMs = 10;

} // namespace

void CloseSession(CommSession* s) {
    uint16_t word = command::kDisconnect;
    SendCommand(s, &word, nullptr, 0, 0, kDisconnectTimeoutMs);
    if (s->modemMode) SendModemCommand(s, kModemHangUp);
    ReleaseSession(s); // stops the reader: stop first, then its read is interrupted

}

void ReleaseSession(CommSession* s) {
    StopReaders(s);
    for (os::Event ev : {s->replyEvent, s->readEvent, s->idleEvent, s->stopEvent, s->resumeEvent})
        os::EventClose(ev);
    if (s->transportHandle) s->transportClose(s->transportHandle);
    s->transportHandle = 0;
    os::LibraryUnload(s->transportModule);
    s->transportModule = nullptr;
    delete[] s->recvBuffer;
    delete s;
}

} // namespace qelvan
