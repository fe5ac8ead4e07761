#include "reader_gate.h"

#include <thread>

namespace qelvan {

namespace {
constexpr uint32_t kPausedSliceMs = 200; // a paused reader still notices a stop this often
}

void PauseGate(CommSession* s) {
    os::EventReset(s->resumeEvent);
    for (;;) {
        int expected = kGateOpen;
        if (s->readerGate.compare_exchange_weak(expected, kGatePaused) || expected == kGatePaused) return;
        std::this_thread::yield(); // a hand-over takes microseconds
    }
}

void OpenGate(CommSession* s) {
    s->readerGate.store(kGateOpen);
    os::EventSet(s->resumeEvent);
}

bool Stopping(CommSession* s) { return os::EventWait(s->stopEvent, 0) == os::Wait::Ok; }

bool WaitWhilePaused(CommSession* s) {
    while (s->readerGate.load() == kGatePaused) {
        if (Stopping(s)) return false;
        os::EventWait(s->resumeEvent, kPausedSliceMs);
    }
    return true;
}

bool EnterHandOver(CommSession* s) {
    for (;;) {
        int expected = kGateOpen;
        if (s->readerGate.compare_exchange_strong(expected, kGateHanding)) return true;
        if (!WaitWhilePaused(s)) return false;
    }
}

void LeaveHandOver(CommSession* s) { s->readerGate.store(kGateOpen); }

} // namespace qelvan
