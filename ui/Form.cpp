#include "Form.h"

namespace ui {

Form::Form() : Container(nullptr) {
    visible_ = false;
    CreateOwn(WS_POPUP, 0);
}

std::string Form::Caption() const {
    char buf[512];
    GetWindowTextA(Hwnd(), buf, sizeof buf);
    return buf;
}

void Form::SetCaption(const std::string& s) {
    SetWindowTextA(Hwnd(), s.c_str());
}

void Form::Show() {
    visible_ = true;
    ShowWindow(Hwnd(), SW_SHOW);
    UpdateWindow(Hwnd());
}

void Form::ShowModal(Form* owner) {
    HWND ownerHwnd = owner ? owner->Hwnd() : nullptr;
    if (ownerHwnd) EnableWindow(ownerHwnd, FALSE);
    Show();
    MSG msg;
    while (Loaded() && IsWindowVisible(Hwnd()) && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (ownerHwnd) {
        EnableWindow(ownerHwnd, TRUE);
        SetForegroundWindow(ownerHwnd);
    }
}

void Form::Hide() {
    visible_ = false;
    ShowWindow(Hwnd(), SW_HIDE);
}

void Form::Unload() {
    Clear();
    if (HWND h = Hwnd()) DestroyWindow(h);
}

void Form::ReadDefinition(const PropertyBag& bag) {
    SetCaption(bag.ReadString("Caption", ""));
    SetBackColor(bag.ReadColor("BackColor", BackColor()));
    SetPicture(bag.ReadPicture("Picture"));
}

void Form::OnMouseDown(int button, int shift, int x, int y) {
    if (MouseDown) MouseDown(button, shift, x, y);
}

LRESULT Form::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ACTIVATE) { // give the focus back to the control that had it, not to the form
        if (LOWORD(wp) == WA_INACTIVE) {
            HWND f = GetFocus();
            lastFocus_ = f && IsChild(Hwnd(), f) ? f : nullptr;
        } else if (lastFocus_ && IsWindow(lastFocus_) && IsChild(Hwnd(), lastFocus_)) {
            ::SetFocus(lastFocus_);
            return 0;
        }
    }
    if (msg == WM_CLOSE) { // Alt+F4 hides; the program decides when to unload
        Hide();
        return 0;
    }
    return Container::OnMessage(msg, wp, lp);
}

Frame::Frame(Container& parent) : Container(&parent) {
    CreateOwn(WS_VISIBLE, 0);
}

void Frame::ReadDefinition(const PropertyBag& bag) {
    Control::ReadDefinition(bag);
    SetBackColor(bag.ReadColor("BackColor", BackColor()));
}

} // namespace ui
