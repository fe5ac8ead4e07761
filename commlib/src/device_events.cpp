#include "device_events.h"

#include "packet.h"
#include "process_state.h"

namespace qelvan {

namespace {

bool ShouldDeliver(int32_t number) { return number == 0 || number != lastEventNumber.load(); }

void Acknowledge(CommSession* s, uint8_t* packet) {
    uint16_t number = ReadHeader(packet).replyNumber;
    BuildPacket(packet, kHeaderSize, kEventAck, s->sessionId.load(), number, nullptr, 0);
    s->transportSend(s->transportHandle, packet, int32_t(kHeaderSize)); // result ignored: the terminal repeats
}

} // namespace

void HandleDeviceEvent(CommSession* s, uint8_t* packet, int32_t length, bool deliver) {
    PacketHeader h = ReadHeader(packet);
    if (deliver && s->eventCallback && ShouldDeliver(h.replyNumber)) {
        s->eventCallback(s->callbackContext, h.sessionId, length - int32_t(kHeaderSize), packet + kHeaderSize);
        lastEventNumber.store(h.replyNumber);
    }
    Acknowledge(s, packet);
}

} // namespace qelvan
