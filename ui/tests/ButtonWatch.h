// What the left mouse button, the keys and the pointer did in this process's windows, as their
// thread took the messages from its queue: the proof that a click, a key or a move of the real
// input has arrived, and whether the window system made a click a click or the second half of
// a double-click.
#pragma once

#include <windows.h>

#include <functional>

namespace uitest {

struct ButtonCounts {
    int presses = 0; // WM_LBUTTONDOWN and WM_NCLBUTTONDOWN
    int doubles = 0; // WM_LBUTTONDBLCLK and WM_NCLBUTTONDBLCLK
    int releases = 0;
    DWORD lastPressTime = 0; // the message time of the last press or double-click
    int keyReleases = 0;     // WM_KEYUP and WM_SYSKEYUP
    int moves = 0;           // WM_MOUSEMOVE and WM_NCMOUSEMOVE
    POINT lastMove{};        // the screen point of the last move
};

// Starts watching the thread that owns `window`, once per thread. False when the window is
// not one of this process's or cannot take the mouse (it or a parent is disabled), so that
// no message can be expected from it.
bool WatchButtonsOf(HWND window);
ButtonCounts ButtonsSoFar();
// Waits until `done` holds for the counts taken so far; false after `ms`. With `serve`, this
// thread's messages are served by it meanwhile (for input made from the UI thread).
bool WaitForCounts(const std::function<bool(const ButtonCounts&)>& done, int ms,
                   const std::function<void()>& serve);

} // namespace uitest
