#include "Form.h"

#include <utility>

namespace ui {

namespace {
int liveForms = 0;      // forms whose window exists
bool quitOnLast = false; // QuitWhenLastUnloaded

POINT CentredIn(const RECT& area, const RECT& window) {
    const LONG w = window.right - window.left, h = window.bottom - window.top;
    return {area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2};
}
} // namespace

Form::Form() : Container(nullptr) {
    visible_ = false;
    CreateOwn(WS_POPUP, 0);
    ++liveForms;
}

void Form::QuitWhenLastUnloaded(bool quit) {
    quitOnLast = quit;
}

std::string Form::Caption() const {
    char buf[512];
    GetWindowTextA(Hwnd(), buf, sizeof buf);
    return buf;
}

void Form::SetCaption(const std::string& s) {
    SetWindowTextA(Hwnd(), s.c_str());
}

void Form::PlaceAtFirstShow(HWND owner) {
    if (std::exchange(shownOnce_, true) || startUp_ == StartUp::Manual) return;
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (startUp_ == StartUp::CenterOwner && owner) GetWindowRect(owner, &area);
    RECT window;
    GetWindowRect(Hwnd(), &window);
    const POINT at = CentredIn(area, window);
    SetWindowPos(Hwnd(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    rect_.left = PxToTwips(at.x);
    rect_.top = PxToTwips(at.y);
}

void Form::Show() {
    PlaceAtFirstShow(GetWindow(Hwnd(), GW_OWNER));
    visible_ = true;
    ShowWindow(Hwnd(), SW_SHOW);
    UpdateWindow(Hwnd());
}

void Form::ShowModal(Form* owner) {
    HWND ownerHwnd = owner ? owner->Hwnd() : nullptr;
    // Owned, the form stays above its owner and out of the taskbar.
    if (ownerHwnd) SetWindowLongPtrA(Hwnd(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(ownerHwnd));
    if (ownerHwnd) EnableWindow(ownerHwnd, FALSE);
    Show();
    MSG msg;
    while (Loaded() && IsWindowVisible(Hwnd())) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam)); // the outer loop must see it too
            break;
        }
        if (got < 0) break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (ownerHwnd && IsWindow(ownerHwnd)) {
        EnableWindow(ownerHwnd, TRUE);
        SetForegroundWindow(ownerHwnd);
    }
}

void Form::Hide() {
    visible_ = false;
    ShowWindow(Hwnd(), SW_HIDE);
}

void Form::Unload() {
    if (HWND h = Hwnd()) DestroyWindow(h);
}

void Form::SetRegion(HRGN region) {
    SetWindowRgn(Hwnd(), region, TRUE);
}

void Form::DragMove() {
    ReleaseCapture();
    SendMessageA(Hwnd(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void Form::SetMousePointer(int pointer) {
    pointer_ = pointer;
    POINT at;
    GetCursorPos(&at);
    if (WindowFromPoint(at) == Hwnd()) SetCursor(LoadCursor(nullptr, pointer_ == kHourglass ? IDC_WAIT : IDC_ARROW));
}

void Form::SetIconResource(const std::string& name) {
    HINSTANCE module = GetModuleHandleA(nullptr);
    for (auto [which, metric] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
        const int size = GetSystemMetrics(metric);
        HANDLE icon = LoadImageA(module, name.c_str(), IMAGE_ICON, size, size, LR_SHARED);
        if (!icon) throw PropertyError("Icon", 0, "the program holds no icon " + name);
        SendMessageA(Hwnd(), WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
    }
}

void Form::ReadDefinition(const PropertyBag& bag) {
    SetCaption(bag.ReadString("Caption", ""));
    SetBackColor(bag.ReadColor("BackColor", BackColor()));
    SetPicture(bag.ReadPicture("Picture"));
    const std::string icon = bag.ReadString("Icon", "");
    if (!icon.empty()) SetIconResource(icon);
    const bool taskbar = bag.ReadBool("ShowInTaskbar", true);
    LONG_PTR ex = GetWindowLongPtrA(Hwnd(), GWL_EXSTYLE) & ~(WS_EX_APPWINDOW | WS_EX_TOOLWINDOW);
    SetWindowLongPtrA(Hwnd(), GWL_EXSTYLE, ex | (taskbar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW));
    const int16_t startUp = bag.ReadInt16("StartUpPosition", 0);
    if (startUp < 0 || startUp > 2)
        throw PropertyError("StartUpPosition", bag.LineOf("StartUpPosition"),
                            "property StartUpPosition must be 0, 1 or 2");
    startUp_ = static_cast<StartUp>(startUp);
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
    if (msg == WM_CLOSE) { // never DefWindowProc's DestroyWindow: the program owns its windows
        if (CloseRequest)
            CloseRequest();
        else
            Hide();
        return 0;
    }
    if (msg == WM_SETCURSOR && pointer_ == kHourglass && LOWORD(lp) == HTCLIENT) {
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        return TRUE;
    }
    if (msg == WM_DESTROY && --liveForms == 0 && quitOnLast) PostQuitMessage(0);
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
