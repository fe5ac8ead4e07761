#include "MsgBox.h"

namespace ui {

namespace {
MsgBoxHook& Hook() {
    static MsgBoxHook hook;
    return hook;
}
} // namespace

int MsgBox(const std::string& text, UINT flags, const std::string& title, HWND owner) {
    if (Hook()) return Hook()(owner, text, title, flags);
    return MessageBoxA(owner, text.c_str(), title.c_str(), flags);
}

void SetMsgBoxHook(MsgBoxHook hook) { Hook() = std::move(hook); }

} // namespace ui
