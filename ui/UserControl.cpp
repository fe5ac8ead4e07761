#include "UserControl.h"

namespace ui {

UserControl::UserControl(Container& parent) : Container(&parent) {
    CreateOwn(WS_VISIBLE | WS_TABSTOP, 0);
}

void UserControl::ReadDefinition(const PropertyBag& bag) {
    SetVisible(bag.ReadBool("Visible", true));
    ReadProperties(bag);
}

void UserControl::PropertyChanged(const std::string& name) const {
    if (PropertyChangedHook) PropertyChangedHook(name);
}

void UserControl::FocusMovedTo(HWND newFocus) {
    if (newFocus == Hwnd() || IsChild(Hwnd(), newFocus)) return;
    OnExitFocus();
    if (LostFocus) LostFocus();
}

LRESULT UserControl::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    // A press on a windowless part gives the control the focus, as a click on any control would.
    if (msg == WM_LBUTTONDOWN && !ContainsFocus()) SetFocus();
    if (msg == WM_SETFOCUS) {
        OnGotFocus();
        return 0;
    }
    return Container::OnMessage(msg, wp, lp);
}

} // namespace ui
