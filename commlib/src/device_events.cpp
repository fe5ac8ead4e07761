#include "device_events.h"

#include "packet.h"
#include "process_state.h"

namespace qelvan {

namespace {

bool ShouldDeliver(int32_t number) { return number == 0 || number != lastEventNumber.load(); }

void Acknowledge(CommSession* s, uint16_t number) {
    uint8_t ack[kHeaderSize];
    BuildPacket(ack, kHeaderSize, kEventAck, s->sessionId.load(), number, nullptr, 0);
    s->transportSend(s->transportHandle, ack, int32_t(kHeaderSize)); // result ignored: the terminal repeats
}

} // namespace

void HandleDeviceEvent(CommSession* s, const uint8_t* packet, int32_t length, bool deliver) {
    const PacketHeader h = ReadHeader(packet);
    if (deliver && s->eventCallback && ShouldDeliver(h.replyNumber)) {
        s->eventCallback(s->callbackContext, h.sessionId, length - int32_t(kHeaderSize), packet + kHeaderSize);
        lastEventNumber.store(h.replyNumber);
    }
    Acknowledge(s, h.replyNumber);
}

} // namespace qelvan
