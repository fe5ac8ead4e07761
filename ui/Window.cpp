#include "Window.h"
#include "App.h"
#include "MsgBox.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

namespace ui {

namespace {
const char kClassName[] = "QvWindow";
const char kProp[] = "QvWindow";

void RegisterOwnClass(WNDPROC proc) {
    static bool done = [proc] {
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS; // the second press of a double-click comes as its own message
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        return RegisterClassA(&wc) != 0;
    }();
    (void)done;
}
} // namespace

int MouseButtonOf(UINT msg) {
    switch (msg) {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        return 2;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        return 4;
    default:
        return 1;
    }
}

int ShiftState() {
    return (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
           (GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

// ---- Window

Window::~Window() {
    if (hwnd_) {
        RemovePropA(hwnd_, kProp);
        if (subclassed_) RemoveWindowSubclass(hwnd_, SubclassProc, 1);
        HWND h = std::exchange(hwnd_, nullptr);
        DestroyWindow(h);
    }
}

Window* Window::FromHandle(HWND hwnd) {
    return static_cast<Window*>(GetPropA(hwnd, kProp));
}

HWND Window::ParentHwnd() const {
    auto* p = static_cast<Window*>(Parent());
    return p ? p->Hwnd() : nullptr;
}

void Window::Attach(HWND hwnd) {
    hwnd_ = hwnd;
    SetPropA(hwnd, kProp, this);
}

void Window::CreateOwn(DWORD style, DWORD exStyle, const std::string& title) {
    RegisterOwnClass(OwnProc);
    HWND parent = ParentHwnd();
    if (parent) style |= WS_CHILD | WS_CLIPSIBLINGS;
    CreateWindowExA(exStyle, kClassName, title.c_str(), style | WS_CLIPCHILDREN, 0, 0, 0, 0, parent, nullptr,
                    GetModuleHandleA(nullptr), this);
    if (!hwnd_) throw std::runtime_error("cannot create window " + title);
}

void Window::CreateSystem(const char* className, DWORD style, DWORD exStyle) {
    HWND h = CreateWindowExA(exStyle, className, "", style | WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                             ParentHwnd(), nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!h) throw std::runtime_error(std::string("cannot create a ") + className + " window");
    Attach(h);
    subclassed_ = SetWindowSubclass(h, SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK Window::OwnProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
        self->Attach(hwnd);
    }
    Window* self = FromHandle(hwnd);
    return self ? self->Dispatch(msg, wp, lp) : DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT CALLBACK Window::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    auto* self = reinterpret_cast<Window*>(ref);
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, SubclassProc, 1);
        RemovePropA(hwnd, kProp);
        self->hwnd_ = nullptr;
        return DefSubclassProc(hwnd, msg, wp, lp);
    }
    return self->Dispatch(msg, wp, lp);
}

LRESULT Window::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCDESTROY && !subclassed_) {
        RemovePropA(hwnd_, kProp);
        HWND h = std::exchange(hwnd_, nullptr);
        return DefWindowProcA(h, msg, wp, lp);
    }
    // An exception must not unwind through the system's frames: an error left unhandled by
    // an event handler is reported here, and the message counts as handled.
    try {
        return OnMessage(msg, wp, lp);
    } catch (const std::exception& e) {
        MsgBox(std::string("Run-time error: ") + e.what(), MB_OK | MB_ICONERROR, "Error", hwnd_);
        return 0;
    }
}

LRESULT Window::DefProc(UINT msg, WPARAM wp, LPARAM lp) {
    return subclassed_ ? DefSubclassProc(hwnd_, msg, wp, lp) : DefWindowProcA(hwnd_, msg, wp, lp);
}

LRESULT Window::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SETCURSOR && hand_ && LOWORD(lp) == HTCLIENT && reinterpret_cast<HWND>(wp) == hwnd_) {
        SetCursor(HandCursor());
        return TRUE;
    }
    if (msg == WM_KILLFOCUS) {
        const LRESULT r = DefProc(msg, wp, lp);
        for (Control* c = this; c; c = c->Parent())
            c->FocusMovedTo(reinterpret_cast<HWND>(wp));
        return r;
    }
    return DefProc(msg, wp, lp);
}

void Window::Move(int left, int top, int width, int height) {
    const bool resized = width != rect_.width || height != rect_.height;
    Control::Move(left, top, width, height);
    const RECT r = ToPixels(rect_);
    SetWindowPos(hwnd_, nullptr, r.left, r.top, std::max(0L, r.right - r.left),
                 std::max(0L, r.bottom - r.top), SWP_NOZORDER | SWP_NOACTIVATE);
    if (resized) OnResize();
}

void Window::SetVisible(bool v) {
    Control::SetVisible(v);
    ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE);
}

void Window::SetEnabled(bool v) {
    Control::SetEnabled(v);
    EnableWindow(hwnd_, v);
}

void Window::SetFocus() {
    ::SetFocus(hwnd_);
}

bool Window::ContainsFocus() const {
    HWND f = GetFocus();
    return f && (f == hwnd_ || IsChild(hwnd_, f));
}

void Window::ShowNameAsText() const {
    if (hwnd_ && !subclassed_) SetWindowTextA(hwnd_, Name().c_str());
}

// A hidden window is painted whole when it is shown: asking the window system to repaint it
// before then costs a round trip each under Wine, many while a window is being loaded.
void Window::Redraw() const {
    if (IsWindowVisible(hwnd_)) InvalidateRect(hwnd_, nullptr, FALSE);
}

// ---- Container

Container::~Container() {
    Clear();
}

Control& Container::Adopt(std::unique_ptr<Control> c, std::string name) {
    c->SetName(std::move(name));
    if (auto* w = dynamic_cast<Window*>(c.get())) w->ShowNameAsText();
    children_.push_back(std::move(c));
    return *children_.back();
}

void Container::Clear() {
    pressed_ = nullptr;
    // Last added first, so that nothing outlives what was made before it.
    while (!children_.empty())
        children_.pop_back();
}

Control* Container::Find(const std::string& name) const {
    for (const auto& c : children_)
        if (c->Name() == name) return c.get();
    for (const auto& c : children_) {
        auto* sub = dynamic_cast<Container*>(c.get());
        if (sub && sub->ExposesChildren())
            if (Control* found = sub->Find(name)) return found;
    }
    return nullptr;
}

void Container::SetBackColor(Color c) {
    back_ = c;
    Redraw();
}

void Container::SetPicture(const Picture& p) {
    picture_ = p;
    Redraw();
}

GraphicControl* Container::HitTest(POINT px) const {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        auto* g = dynamic_cast<GraphicControl*>(it->get());
        if (!g || !g->Visible() || !g->Enabled() || !g->TakesMouse()) continue;
        const RECT r = ToPixels(g->Bounds());
        if (PtInRect(&r, px)) return g;
    }
    return nullptr;
}

void Container::InvalidatePx(const RECT& r) const {
    if (Hwnd() && IsWindowVisible(Hwnd())) InvalidateRect(Hwnd(), &r, FALSE);
}

void Container::PaintBackground(HDC dc, const RECT& client) const {
    auto* parent = static_cast<const Container*>(Parent());
    if (seeThrough_ && parent) {
        RECT r;
        GetWindowRect(Hwnd(), &r);
        POINT origin{r.left, r.top};
        ScreenToClient(parent->Hwnd(), &origin);
        parent->PaintBackdrop(dc, origin);
        return;
    }
    Brush b(CreateSolidBrush(ToColorRef(back_)));
    FillRect(dc, &client, b.get());
    picture_.Draw(dc, 0, 0);
}

void Container::PaintBackdrop(HDC dc, POINT childOrigin) const {
    RECT client;
    GetClientRect(Hwnd(), &client);
    SavedDc saved(dc);
    SetViewportOrgEx(dc, -childOrigin.x, -childOrigin.y, nullptr);
    PaintBackground(dc, client);
}

void Container::Paint() {
    PaintDc pdc(Hwnd());
    RECT client;
    GetClientRect(Hwnd(), &client);
    BackBuffer buf(pdc.get(), client.right, client.bottom);
    PaintBackground(buf.get(), client);
    for (const auto& c : children_) {
        auto* g = dynamic_cast<GraphicControl*>(c.get());
        if (g && g->Visible()) g->Paint(buf.get());
    }
    buf.Present();
}

LRESULT Container::MouseButton(UINT msg, WPARAM, LPARAM lp) {
    const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    GraphicControl* hit = HitTest(pt);
    if (msg == WM_LBUTTONDBLCLK) {
        // As the original toolkit did: a double-click is one click, then a double-click (which
        // nothing here handles); its second press and release raise neither MouseDown nor Click.
        SetCapture(Hwnd());
        pressed_ = nullptr;
        return 0;
    }
    const bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
                      msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
    const int button = MouseButtonOf(msg), shift = ShiftState();
    const int x = PxToTwips(pt.x), y = PxToTwips(pt.y);
    if (down) {
        SetCapture(Hwnd());
        if (msg == WM_LBUTTONDOWN) pressed_ = hit;
        if (!hit)
            OnMouseDown(button, shift, x, y);
        else if (hit->MouseDown) {
            auto handler = hit->MouseDown; // the handler may replace itself
            handler(button, shift, x - hit->Left(), y - hit->Top());
        }
        return 0;
    }
    if (GetCapture() == Hwnd()) ReleaseCapture();
    if (msg != WM_LBUTTONUP) return 0;
    GraphicControl* pressed = std::exchange(pressed_, nullptr);
    if (hit && hit == pressed && hit->Click) {
        auto handler = hit->Click;
        handler();
    }
    return 0;
}

bool Container::SetCursorFor(LPARAM lp) {
    if (LOWORD(lp) != HTCLIENT) return false;
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(Hwnd(), &pt);
    GraphicControl* hit = HitTest(pt);
    if (!hit || !hit->HandPointer()) return false;
    SetCursor(HandCursor());
    return true;
}

LRESULT Container::Reflect(UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
    handled = false;
    if (msg == WM_COMMAND && lp) {
        if (Window* w = FromHandle(reinterpret_cast<HWND>(lp))) w->OnCommand(HIWORD(wp)), handled = true;
        return 0;
    }
    if (msg == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        if (Window* w = FromHandle(hdr->hwndFrom)) return w->OnNotify(hdr, handled);
        return 0;
    }
    if (Window* w = FromHandle(reinterpret_cast<HWND>(lp))) {
        HBRUSH b = w->OnCtlColor(reinterpret_cast<HDC>(wp));
        handled = b != nullptr;
        return reinterpret_cast<LRESULT>(b);
    }
    return 0;
}

LRESULT Container::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        return MouseButton(msg, wp, lp);
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wp) == Hwnd() && SetCursorFor(lp)) return TRUE;
        break;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX: {
        bool handled = false;
        const LRESULT r = Reflect(msg, wp, lp, handled);
        if (handled) return r;
        break;
    }
    }
    return Window::OnMessage(msg, wp, lp);
}

} // namespace ui
