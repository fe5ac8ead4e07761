#include "Timer.h"
#include "Window.h"

#include <set>

namespace ui {

namespace {
// A WM_TIMER may still wait in the queue after its timer is gone: only live timers tick.
// Never destroyed: timers of windows held in static storage go at exit, after any static
// set made later than them would already be gone.
std::set<const Timer*>& Live() {
    static auto* live = new std::set<const Timer*>;
    return *live;
}
} // namespace

Timer::Timer(const Window& owner, UINT intervalMs) : owner_(owner), interval_(intervalMs) {
    Live().insert(this);
}

Timer::~Timer() {
    Live().erase(this);
    enabled_ = false;
    Apply();
}

// Enabling a running timer leaves its count alone: only a real change restarts it.
void Timer::SetEnabled(bool on) {
    if (on == enabled_ && running_ == on) return;
    enabled_ = on;
    Apply();
}

void Timer::SetInterval(UINT ms) {
    interval_ = ms;
    Apply();
}

// A timer runs only while enabled with a non-zero interval; a change of either restarts the count.
void Timer::Apply() {
    const UINT_PTR id = reinterpret_cast<UINT_PTR>(this);
    if (running_ && owner_.Hwnd()) KillTimer(owner_.Hwnd(), id);
    running_ = enabled_ && interval_ > 0 && owner_.Hwnd();
    if (running_) SetTimer(owner_.Hwnd(), id, interval_, Proc);
}

void CALLBACK Timer::Proc(HWND, UINT, UINT_PTR id, DWORD) {
    auto* self = reinterpret_cast<Timer*>(id);
    if (!Live().count(self)) return;
    if (self->Tick) self->Tick();
}

} // namespace ui
