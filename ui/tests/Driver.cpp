#include "Driver.h"
#include "WinePath.h"

#include "ui/App.h"

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <thread>
#include <cstring>

namespace uitest {

namespace {
std::string UnixCwd() {
    char buf[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, buf);
    std::string s = buf;
    if (s.size() > 2 && s[1] == ':') s = s.substr(2); // Wine's Z: is the Unix root
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// A folder under /tmp for this process's markers. Its name is never destroyed, so that the
// removal at exit can still read it.
const std::string& OwnUnixFolder() {
    static const std::string* const folder = new std::string(ClaimUnixFolder("qv-uitest"));
    static const int removedAtExit = std::atexit([] { RemoveDirectoryA(WindowsPathOf(*folder).c_str()); });
    (void)removedAtExit;
    return *folder;
}

constexpr int kUnixProgramLimitMs = 60000; // sized for a loaded two-core machine
} // namespace

// Wine gives no usable process handle for a Unix program, so the shell that runs it leaves a
// marker file when the program has ended; its output goes nowhere, so that no test runner
// waits on a pipe that it holds.
int RunUnix(const std::string& program, const std::string& args, bool serve) {
    static std::atomic<int> serial{0};
    const std::string marker = OwnUnixFolder() + "/" + std::to_string(++serial);
    std::string cmd =
        "Z:\\bin\\sh -c \"/usr/bin/" + program + " " + args + " >/dev/null 2>&1; echo $? >" + marker + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    const std::string winMarker = WindowsPathOf(marker);
    const auto ended = [&] { return GetFileAttributesA(winMarker.c_str()) != INVALID_FILE_ATTRIBUTES; };
    bool done = false;
    if (serve) {
        done = PumpUntil(ended, kUnixProgramLimitMs);
    } else {
        const DWORD start = GetTickCount();
        while (!(done = ended()) && GetTickCount() - start < DWORD(kUnixProgramLimitMs))
            Sleep(10);
    }
    if (!done) {
        std::fprintf(stderr, "%s %s did not end within %d ms\n", program.c_str(), args.c_str(), kUnixProgramLimitMs);
        return -1;
    }
    Pump(20); // the shell may still be writing the code
    FILE* f = fopen(winMarker.c_str(), "r");
    int code = -1;
    if (f) {
        if (fscanf(f, "%d", &code) != 1) code = -1;
        fclose(f);
    }
    DeleteFileA(winMarker.c_str());
    return code;
}

void Pump(int ms) {
    const DWORD end = GetTickCount() + ms;
    while (static_cast<int>(end - GetTickCount()) > 0) {
        ui::DoEvents();
        Sleep(5);
    }
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
    const DWORD end = GetTickCount() + ms;
    while (!done()) {
        if (static_cast<int>(end - GetTickCount()) <= 0) return done();
        ui::DoEvents();
        Sleep(5);
    }
    return true;
}

POINT ScreenPoint(const ui::Window& w, int xTwips, int yTwips) {
    POINT p{ui::TwipsToPx(xTwips), ui::TwipsToPx(yTwips)};
    ClientToScreen(w.Hwnd(), &p);
    return p;
}

POINT ScreenPoint(const ui::Container& parent, const ui::Control& c, int xTwips, int yTwips) {
    return ScreenPoint(parent, c.Left() + xTwips, c.Top() + yTwips);
}

POINT RowPoint(const ui::ListView& list, int row) {
    RECT r{LVIR_LABEL, 0, 0, 0};
    SendMessageA(list.Hwnd(), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list.Hwnd(), &p);
    return p;
}

POINT NodePoint(const ui::TreeView& tree, ui::TreeView::Node node) {
    RECT r{};
    memcpy(&r, &node, sizeof node); // TVM_GETITEMRECT takes the item in the rectangle
    SendMessageA(tree.Hwnd(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(tree.Hwnd(), &p);
    return p;
}

namespace {
// A press near the last one within the double-click time would make a double-click, which the
// toolkit takes as one click: each ClickAt waits that time out, so that it is a click of its own.
POINT lastClick{-1000, -1000};
DWORD lastClickTick = 0;

void WaitOutDoubleClick(POINT p) {
    const int cx = GetSystemMetrics(SM_CXDOUBLECLK), cy = GetSystemMetrics(SM_CYDOUBLECLK);
    const bool close = std::abs(p.x - lastClick.x) <= cx && std::abs(p.y - lastClick.y) <= cy;
    const int since = int(GetTickCount() - lastClickTick), wait = int(GetDoubleClickTime()) + 100 - since;
    if (close && wait > 0) Pump(wait);
}

void NoteClick(POINT p) {
    lastClick = p;
    lastClickTick = GetTickCount();
}
} // namespace

void DragMouse(POINT from, POINT to) {
    const auto at = [](POINT p) { return " mousemove " + std::to_string(p.x) + " " + std::to_string(p.y); };
    WaitOutDoubleClick(from);
    NoteClick(to);
    // Several small moves, and time before the release, so that a busy window's move loop
    // sees the pointer arrive where the button is let go.
    std::string moves = at(from) + " sleep 0.2 mousedown 1 sleep 0.3";
    for (int step = 1; step <= 4; ++step)
        moves += at({from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4}) + " sleep 0.25";
    RunUnix("xdotool", moves + " sleep 0.5 mouseup 1");
    Pump(300);
}

namespace {
constexpr UINT kRunOnUi = WM_APP + 1;
HWND uiMessages = nullptr; // a message-only window of the UI thread

LRESULT CALLBACK UiMessagesProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != kRunOnUi) return DefWindowProcA(h, msg, wp, lp);
    (*reinterpret_cast<const std::function<void()>*>(lp))();
    return 0;
}
} // namespace

void RunAsUser(const std::function<void()>& user) {
    if (!uiMessages) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = UiMessagesProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "QvUiMessages";
        RegisterClassA(&wc);
        uiMessages = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    }
    std::atomic<bool> done{false};
    std::thread thread([&] {
        user();
        done = true;
    });
    while (!done) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        ui::DoEvents();
    }
    thread.join();
}

void OnUiThread(const std::function<void()>& f) {
    if (!uiMessages || GetWindowThreadProcessId(uiMessages, nullptr) == GetCurrentThreadId())
        return f(); // already on the UI thread
    SendMessageA(uiMessages, kRunOnUi, 0, reinterpret_cast<LPARAM>(&f));
}

bool WaitOnUi(const std::function<bool()>& done, int ms) {
    for (DWORD end = GetTickCount() + DWORD(ms); !OnUi(done);) {
        if (int(end - GetTickCount()) <= 0) return false;
        Sleep(20);
    }
    return true;
}

void ClickAt(POINT p) {
    WaitOutDoubleClick(p);
    NoteClick(p);
    RunUnix("xdotool", "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
    Pump(150); // let the X events reach the window
}

void DoubleClickAt(POINT p) {
    WaitOutDoubleClick(p);
    NoteClick(p);
    RunUnix("xdotool", "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) +
                           " click --repeat 2 --delay 60 1");
    Pump(150);
}

void WaitDoubleClickTime() {
    Pump(static_cast<int>(GetDoubleClickTime()) + 100);
}

HCURSOR CursorAt(POINT p) {
    RunUnix("xdotool", "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
    Pump(150);
    CURSORINFO ci{};
    ci.cbSize = sizeof ci;
    GetCursorInfo(&ci);
    return ci.hCursor;
}

void FocusWindow(HWND topLevel) {
    // Wine's X window for a top-level window is found by its title.
    char title[256];
    GetWindowTextA(topLevel, title, sizeof title);
    RunUnix("xdotool", std::string("search --name '") + title + "' windowfocus --sync");
    Pump(100);
}

void Keys(HWND target, const std::string& keys) {
    FocusWindow(GetAncestor(target, GA_ROOT));
    RunUnix("xdotool", "key --delay 30 " + keys);
    Pump(200);
}

Screenshot::Screenshot() {
    HDC screen = GetDC(nullptr);
    w_ = GetSystemMetrics(SM_CXSCREEN);
    h_ = GetSystemMetrics(SM_CYSCREEN);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w_, -h_, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, w_, h_, screen, 0, 0, SRCCOPY);
    GdiFlush();
    bits_.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + w_ * h_);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(dib);
    ReleaseDC(nullptr, screen);
}

COLORREF Screenshot::Pixel(POINT p) const {
    if (p.x < 0 || p.y < 0 || p.x >= w_ || p.y >= h_) return CLR_INVALID;
    const uint32_t v = bits_[p.y * w_ + p.x]; // 0x00RRGGBB
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

int Screenshot::Count(const RECT& r, COLORREF colour) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (Pixel({x, y}) == colour) ++n;
    return n;
}

void SavePng(const std::string& file) {
    RunUnix("import", "-window root " + UnixCwd() + "/" + file);
}

} // namespace uitest
