#include "reader_interrupt.h"

#include "reader.h"

#include <algorithm>

namespace qelvan {

namespace {

// The window is under a microsecond natively and tens of microseconds under
// Wine, so the first repeat comes soon; a read that ignores the calls gets ten
// a second at most.
constexpr uint32_t kFirstRepeatMs = 1;
constexpr uint32_t kLongestRepeatMs = 100;

// Calls VARNEL_TERMINALREAD until `left` (given the time it may wait) finds the
// reader out of its read, or limitMs have passed.
template <typename Left> bool RepeatInterrupt(CommSession* s, uint32_t limitMs, Left left) {
    uint32_t waited = 0;
    for (uint32_t pause = kFirstRepeatMs;; pause = std::min(pause * 2, kLongestRepeatMs)) {
        s->transportTerminalRead(s->transportHandle);
        const uint32_t slice = std::min(pause, limitMs - waited);
        if (left(slice)) return true;
        waited += slice;
        if (waited >= limitMs) return false;
    }
}

} // namespace

bool InterruptRead(CommSession* s, uint32_t limitMs) {
    return RepeatInterrupt(
        s, limitMs, [s](uint32_t slice) { return os::EventWait(s->idleEvent, slice) == os::Wait::Ok; });
}

bool InterruptModemRead(CommSession* s, const ReaderThread* reader, uint32_t limitMs) {
    auto out = [reader] { return reader->state.load() != kReaderInModemRead; };
    if (out()) return true;
    return RepeatInterrupt(s, limitMs, [&](uint32_t slice) {
        os::SleepMs(slice);
        return out();
    });
}

void InterruptOrReplaceReader(CommSession* s, uint32_t limitMs) {
    if (s->transportTerminalRead == nullptr) return;
    if (!InterruptRead(s, limitMs)) ReplaceStuckReader(s);
}

} // namespace qelvan
