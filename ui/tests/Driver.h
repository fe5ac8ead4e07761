// Drives a test window through the window system as a user would: the real mouse and keyboard
// of the X server, moved by xdotool, and screenshots of the real screen.
#pragma once

#include "ui/ListView.h"
#include "ui/TreeView.h"
#include "ui/Window.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace uitest {

// An action of the user that the window system did not carry out as asked: thrown, so that
// the test ends at once with what happened (from RunAsUser's user too).
struct DriverError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs /usr/bin/<program> with `args` (a Unix program, started by Wine) and pumps this thread's
// messages until it ends. Returns its exit code; with `output`, what it wrote to its standard
// output goes there. With `serve` false the messages wait until the program has ended, as they
// would for a busy program.
int RunUnix(const std::string& program, const std::string& args, bool serve = true,
            std::string* output = nullptr);
// Runs xdotool with `args` as RunUnix does; throws DriverError when it fails.
void Xdotool(const std::string& args, bool serve = true);

// Serves the message loop for `ms` milliseconds.
void Pump(int ms);
// Serves the message loop until `done` holds or `ms` milliseconds have passed; returns done().
bool PumpUntil(const std::function<bool()>& done, int ms = 3000);
// Serves the UI thread's message loop (from any thread) until its queue holds nothing more:
// what was shown is painted and what the last input posted has been handled.
void PumpUntilIdle();
// Paints the UI thread's shown windows now and serves its loop until idle: before a picture.
void PaintAndPumpUntilIdle();
// Waits until the program that owns `window` has taken its input and waits for more; false
// when it does not within the delivery limit.
bool WaitForInputIdleOf(HWND window);

// The screen point at (x, y) twips inside a control's window or inside its container.
POINT ScreenPoint(const ui::Window& w, int xTwips, int yTwips);
POINT ScreenPoint(const ui::Container& parent, const ui::Control& c, int xTwips, int yTwips);

// The screen point of the middle of a row of a list, and of a node's label in a tree.
POINT RowPoint(const ui::ListView& list, int row);
POINT NodePoint(const ui::TreeView& tree, ui::TreeView::Node node);

// The program and its user on two threads. RunAsUser runs `user` on a thread of its own while
// this thread, the program's UI thread, serves the message loop, nested modal loops included,
// and returns once `user` has returned. What `user` throws is thrown again here; when it ends
// with an exception or a fatal failure, the modal loops it leaves open are ended. The user acts through the
// window system (ClickAt, Keys) and reads the program's state with OnUi, as a modal dialog opened by a click
// keeps the UI thread inside its own loop until the user answers it.
void RunAsUser(const std::function<void()>& user);
// From the user's thread: runs `f` on the UI thread, inside whatever loop it is serving.
void OnUiThread(const std::function<void()>& f);
template <class F> auto OnUi(F f) -> decltype(f()) {
    if constexpr (std::is_void_v<decltype(f())>) {
        OnUiThread(f);
    } else {
        std::optional<decltype(f())> result;
        OnUiThread([&] { result.emplace(f()); });
        return std::move(*result);
    }
}
// From the user's thread: waits until `done`, evaluated on the UI thread, holds; false if it
// still does not after `ms` milliseconds.
bool WaitOnUi(const std::function<bool()>& done, int ms = 10000);

// Moves the real pointer there and clicks the left button. On a window of this process, returns
// once the window has taken the release, and throws DriverError when the click never arrives
// or arrives as a double-click. A click near the last one waits out the double-click time.
void ClickAt(POINT p);
// Clicks inside the screen rectangle `r` (a control): in its middle, or beside the last click
// when that lies there, so that no double-click time need be waited out.
void ClickIn(const RECT& r);
// Presses the left button at `from`, moves the pointer to `to` in steps and releases it there.
void DragMouse(POINT from, POINT to);
// Moves the real pointer there and double-clicks the left button.
void DoubleClickAt(POINT p);
// Waits out the double-click time, so that the next click on the same spot is a click of its own.
void WaitDoubleClickTime();
// Moves the real pointer there and returns the cursor the window of this process under it
// chose once it has taken the move; throws DriverError when the move never arrives.
HCURSOR CursorAt(POINT p);
// Types keys by their X names ("Down", "a", "BackSpace", "alt+F4"; separated by spaces) into
// `target`'s window; returns once its thread has taken every key's release, and throws
// DriverError when they never arrive.
void Keys(HWND target, const std::string& keys);
// Gives the X input focus to a top-level window of this program; returns once the window is
// the foreground window or holds the focus, and throws DriverError when it never is.
void FocusWindow(HWND topLevel);

// A copy of the whole screen as the X server shows it.
class Screenshot {
  public:
    Screenshot();
    COLORREF Pixel(POINT p) const;
    // How many pixels of `colour` lie in the rectangle (screen pixels).
    int Count(const RECT& r, COLORREF colour) const;

  private:
    int w_ = 0, h_ = 0;
    std::vector<uint32_t> bits_;
};

// Saves the screen with ImageMagick's import as `file` in the current folder.
void SavePng(const std::string& file);

} // namespace uitest
