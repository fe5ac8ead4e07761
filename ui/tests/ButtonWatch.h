// What the left mouse button did in this process's windows, as their thread took the messages
// from its queue: the proof that a click of the real mouse has arrived, and whether the window
// system made it a click or the second half of a double-click.
#pragma once

#include <windows.h>

#include <functional>

namespace uitest {

struct ButtonCounts {
    int presses = 0; // WM_LBUTTONDOWN and WM_NCLBUTTONDOWN
    int doubles = 0; // WM_LBUTTONDBLCLK and WM_NCLBUTTONDBLCLK
    int releases = 0;
    DWORD lastPressTime = 0; // the message time of the last press or double-click
};

// Starts watching the thread that owns `window`, once per thread. False when the window is
// not one of this process's or cannot take the mouse (it or a parent is disabled), so that
// no message can be expected from it.
bool WatchButtonsOf(HWND window);
ButtonCounts ButtonsSoFar();
// Waits until `releases` releases in all have been taken; false after `ms`. With `serve`,
// this thread's messages are served by it meanwhile (for a click made from the UI thread).
bool WaitForReleases(int releases, int ms, const std::function<void()>& serve);

} // namespace uitest
