#include "TextBox.h"

#include <vector>

namespace ui {

TextBox::TextBox(Container& parent, bool border) : Window(&parent) {
    CreateSystem("EDIT", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, border ? WS_EX_CLIENTEDGE : 0);
    SendMessageA(Hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    SetBackColor(back_);
}

std::string TextBox::Text() const {
    const int n = GetWindowTextLengthA(Hwnd());
    std::vector<char> buf(n + 1);
    GetWindowTextA(Hwnd(), buf.data(), n + 1);
    return std::string(buf.data(), n);
}

void TextBox::SetText(const std::string& s) {
    if (s == Text()) return; // an unchanged text is no change
    SetWindowTextA(Hwnd(), s.c_str());
}

void TextBox::SetMaxLength(int32_t n) {
    maxLength_ = n;
    SendMessageA(Hwnd(), EM_LIMITTEXT, n > 0 ? n : 0, 0);
}

void TextBox::SetLocked(bool v) {
    locked_ = v;
    SendMessageA(Hwnd(), EM_SETREADONLY, v, 0);
}

void TextBox::SetBackColor(Color c) {
    back_ = c;
    brush_.reset(CreateSolidBrush(ToColorRef(c)));
    Redraw();
}

void TextBox::SetForeColor(Color c) {
    fore_ = c;
    Redraw();
}

void TextBox::ReadDefinition(const PropertyBag& bag) {
    Control::ReadDefinition(bag);
    SetText(bag.ReadString("Text", ""));
    SetMaxLength(bag.ReadLong("MaxLength", 0));
    SetLocked(bag.ReadBool("Locked", false));
    SetBackColor(bag.ReadColor("BackColor", back_));
    SetForeColor(bag.ReadColor("ForeColor", fore_));
}

void TextBox::OnCommand(WORD code) {
    if (code == EN_CHANGE && Change) Change();
}

HBRUSH TextBox::OnCtlColor(HDC dc) {
    SetTextColor(dc, ToColorRef(fore_));
    SetBkColor(dc, ToColorRef(back_));
    return brush_.get();
}

LRESULT TextBox::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CHAR && KeyPress) {
        auto key = static_cast<int16_t>(wp);
        KeyPress(key);
        if (key == 0) return 0;
        wp = static_cast<WPARAM>(static_cast<uint16_t>(key));
    } else if ((msg == WM_KEYUP || msg == WM_SYSKEYUP) && KeyUp) { // keys released with Alt, and F10
        auto code = static_cast<int16_t>(wp);
        auto shift = static_cast<int16_t>(ShiftState());
        KeyUp(code, shift);
    } else if (msg == WM_SETFOCUS && GotFocus) {
        const LRESULT r = Window::OnMessage(msg, wp, lp);
        GotFocus();
        return r;
    }
    return Window::OnMessage(msg, wp, lp);
}

} // namespace ui
