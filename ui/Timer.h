// A timer on a window: Tick runs on the window's thread, from its message loop, every Interval
// milliseconds while Enabled. It is stopped when created.
#pragma once

#include <windows.h>

#include <functional>

namespace ui {

class Window;

class Timer {
  public:
    explicit Timer(const Window& owner, UINT intervalMs = 0);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    std::function<void()> Tick;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on); // enabling an enabled timer does not restart its count
    UINT Interval() const { return interval_; }
    void SetInterval(UINT ms);

  private:
    static void CALLBACK Proc(HWND, UINT, UINT_PTR id, DWORD);
    void Apply();

    const Window& owner_;
    UINT interval_;
    bool enabled_ = false;
    bool running_ = false;
};

} // namespace ui
