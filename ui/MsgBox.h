// The one way the programs show a message box, so that tests can see every box
// (text, title, icon and buttons) without showing it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace ui {

// Shows a box as MessageBoxA would with these arguments and returns its answer
// (IDOK, IDYES, IDNO, ...).
int MsgBox(const std::string& text, UINT flags, const std::string& title, HWND owner = nullptr);

// Replaces the box for tests: the hook gets the arguments and gives the answer.
// An empty hook restores the real box.
using MsgBoxHook = std::function<int(HWND owner, const std::string& text, const std::string& title, UINT flags)>;
void SetMsgBoxHook(MsgBoxHook hook);

} // namespace ui
