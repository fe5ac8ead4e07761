// Process-wide pieces of the toolkit: start-up, yielding to the message loop, the hand cursor.
#pragma once

#include <windows.h>

namespace ui {

// Initialises the common controls the toolkit uses (list view, tree view, extended combo
// boxes). Safe to call more than once.
void Init();

// One pass of the message loop: dispatches every message waiting for this thread, then returns.
void DoEvents();

// Runs the message loop until WM_QUIT; returns its exit code.
int RunMessageLoop();

// The 32 × 32 pointing hand, hot spot at its top-left pixel (cursor resource HAND_CURSOR).
HCURSOR HandCursor();

} // namespace ui
