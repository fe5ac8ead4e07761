#include "Driver.h"
#include "ButtonWatch.h"
#include "UnixShell.h"
#include "WinePath.h"

#include "ui/App.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <thread>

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
constexpr int kDeliveryLimitMs = 30000;    // for input to arrive; sized for a loaded two-core machine

HWND uiMessages = nullptr; // a message-only window of the UI thread, made by RunAsUser
} // namespace

// The shell leaves the program's exit code in a marker file of its own (written under another
// name, then renamed, so that it is whole once it is seen); the program's output goes to a file
// beside it when `output` asks for it and nowhere otherwise, so that no test runner waits on a
// pipe that it holds.
int RunUnix(const std::string& program, const std::string& args, bool serve, std::string* output) {
    static std::atomic<int> serial{0};
    const std::string name = std::to_string(++serial), marker = OwnUnixFolder() + "/" + name;
    const std::string out = output ? marker + ".out" : "/dev/null";
    unixshell::Start("/usr/bin/" + program + " " + args + " </dev/null >" + out + " 2>/dev/null; echo $? >" +
                     marker + ".part && mv " + marker + ".part " + marker);
    const std::string folder = WindowsPathOf(OwnUnixFolder());
    if (!unixshell::WaitForFile(folder, name, kUnixProgramLimitMs,
                                serve ? ui::DoEvents : std::function<void()>())) {
        std::fprintf(stderr, "%s %s did not end within %d ms\n", program.c_str(), args.c_str(),
                     kUnixProgramLimitMs);
        return -1;
    }
    const std::string winMarker = WindowsPathOf(marker);
    FILE* f = fopen(winMarker.c_str(), "r");
    int code = -1;
    if (f) {
        if (fscanf(f, "%d", &code) != 1) code = -1;
        fclose(f);
    }
    DeleteFileA(winMarker.c_str());
    if (output) {
        const std::string winOut = WindowsPathOf(out);
        std::ifstream text(winOut, std::ios::binary);
        output->assign(std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>());
        text.close();
        DeleteFileA(winOut.c_str());
    }
    return code;
}

void Xdotool(const std::string& args, bool serve) {
    const int code = RunUnix("xdotool", args, serve);
    if (code != 0)
        throw DriverError("xdotool failed (exit code " + std::to_string(code) + "): xdotool " + args);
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

bool WaitForInputIdleOf(HWND window) {
    DWORD pid = 0;
    if (!window || !GetWindowThreadProcessId(window, &pid)) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, pid);
    if (!process) return false;
    const bool idle = WaitForInputIdle(process, DWORD(kDeliveryLimitMs)) == 0;
    CloseHandle(process);
    return idle;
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
// The window system takes a press on the window of the last one, within a few pixels of it and
// within the double-click time, as the second half of a double-click, which the toolkit takes
// as no click at all. The last press is timed as the window system timed it where this
// process's windows took it, and after the X server had it otherwise.
POINT lastClick{-1000, -1000};
DWORD lastClickTick = 0;
bool NearLastClick(POINT p) {
    return std::abs(p.x - lastClick.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
           std::abs(p.y - lastClick.y) <= GetSystemMetrics(SM_CYDOUBLECLK);
}

void WaitOutDoubleClick(POINT p) {
    const int wait = int(GetDoubleClickTime()) + 50 - int(GetTickCount() - lastClickTick);
    if (NearLastClick(p) && wait > 0) Pump(wait);
}

bool OnUiThreadNow() {
    return !uiMessages || GetWindowThreadProcessId(uiMessages, nullptr) == GetCurrentThreadId();
}

// What a wait on the window system does meanwhile: on the UI thread it serves the messages
// that bring the awaited input.
std::function<void()> Serve() {
    return OnUiThreadNow() ? ui::DoEvents : std::function<void()>();
}

// Waits until `done` holds, serving this thread's messages meanwhile when it is the UI thread.
bool WaitFor(const std::function<bool()>& done, int ms) {
    if (OnUiThreadNow()) return PumpUntil(done, ms);
    for (const DWORD end = GetTickCount() + DWORD(ms); !done(); Sleep(5))
        if (int(end - GetTickCount()) <= 0) return done();
    return true;
}

std::string At(POINT p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// A window of another program, not the desktop behind every window.
bool OfAnotherProgram(HWND window) {
    DWORD pid = 0;
    const HWND top = GetAncestor(window, GA_ROOT);
    return window && window != GetDesktopWindow() && top != GetDesktopWindow() &&
           GetWindowThreadProcessId(window, &pid) && pid != GetCurrentProcessId();
}

// The X window that Wine made for the top-level window of `window`, 0 when it has none yet.
ULONG_PTR XWindowOf(HWND window) {
    return reinterpret_cast<ULONG_PTR>(GetPropA(GetAncestor(window, GA_ROOT), "__wine_x11_whole_window"));
}

// Another program's window can be visible to Windows before its X window is mapped (its program
// sends the request when it next waits for messages): a click sent then would land on whatever
// the X server still shows there. Waits until the X server answers that the window under `p`
// is the one Windows shows there.
void WaitUntilShownByX(POINT p, const std::string& what) {
    const HWND window = WindowFromPoint(p);
    const std::string move =
        "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " getmouselocation --shell";
    std::string shown;
    const bool mapped = WaitFor(
        [&] {
            const ULONG_PTR expected = XWindowOf(window);
            if (RunUnix("xdotool", move, OnUiThreadNow(), &shown) != 0 || expected == 0) return false;
            const size_t at = shown.find("WINDOW=");
            return at != std::string::npos && std::stoull(shown.substr(at + 7)) == expected;
        },
        kDeliveryLimitMs);
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    if (!mapped)
        throw DriverError("the X server never showed the window under " + At(p) + " before " + what + " (" +
                          shown + ")");
}

// Moves the pointer to `p` and runs the xdotool `buttons` there, then waits until this
// process's window under `p` has taken `releases` button releases, of which `doubles` came
// as double-clicks. A click that arrives otherwise fails at once, saying what it became.
void Press(POINT p, const std::string& buttons, int releases, int doubles, const std::string& what) {
    WaitOutDoubleClick(p);
    const bool watched = WatchButtonsOf(WindowFromPoint(p));
    const ButtonCounts before = ButtonsSoFar();
    if (!watched && OfAnotherProgram(WindowFromPoint(p))) WaitUntilShownByX(p, what);
    // getmouselocation is a question to the X server: once it is answered, the server has
    // taken every press before it.
    Xdotool("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + buttons +
            " getmouselocation");
    lastClick = p;
    lastClickTick = GetTickCount();
    if (!watched) {
        // A disabled window of this program drops the press unseen; once the X server has
        // answered, the press is in the UI thread's input and is served with the rest of it.
        DWORD pid = 0;
        GetWindowThreadProcessId(WindowFromPoint(p), &pid);
        if (pid == GetCurrentProcessId()) return PumpUntilIdle();
        // Another program's window (its X window was shown before the click): the program's own
        // state tells the test the rest. Under Wine the idle wait ends at once after the first idle.
        if (!WaitForInputIdleOf(WindowFromPoint(p)))
            throw DriverError("the program under " + At(p) + " never became idle after " + what);
        return;
    }
    if (!WaitForCounts([&](const ButtonCounts& c) { return c.releases >= before.releases + releases; },
                       kDeliveryLimitMs, Serve()))
        throw DriverError(what + " at " + At(p) + " never reached the window");
    const ButtonCounts after = ButtonsSoFar();
    lastClickTick = after.lastPressTime;
    const int madeDoubles = after.doubles - before.doubles;
    if (madeDoubles > doubles) throw DriverError(what + " at " + At(p) + " became a double-click");
    if (madeDoubles < doubles) throw DriverError(what + " at " + At(p) + " became single clicks");
}
} // namespace

void DragMouse(POINT from, POINT to) {
    const auto at = [](POINT p) { return " mousemove " + std::to_string(p.x) + " " + std::to_string(p.y); };
    // Several small moves, and time before the release, so that a busy window's move loop
    // sees the pointer arrive where the button is let go.
    std::string moves = "sleep 0.2 mousedown 1 sleep 0.3";
    for (int step = 1; step <= 4; ++step)
        moves +=
            at({from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4}) + " sleep 0.25";
    Press(from, moves + " sleep 0.5 mouseup 1", 1, 0, "the drag");
    lastClick = to;
}

namespace {
constexpr UINT kRunOnUi = WM_APP + 1;
constexpr UINT kEndModalLoops = WM_APP + 2;

// Ends every modal loop the UI thread is in: message boxes answered with Cancel, forms hidden
// (a form's modal loop runs while it is shown).
void EndModalLoops() {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM) {
            char cls[16] = "";
            GetClassNameA(h, cls, sizeof cls);
            if (std::strcmp(cls, "#32770") == 0)
                EndDialog(h, IDCANCEL);
            else if (IsWindowVisible(h))
                ShowWindow(h, SW_HIDE);
            return TRUE;
        },
        0);
}

LRESULT CALLBACK UiMessagesProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kEndModalLoops) EndModalLoops();
    if (msg != kRunOnUi) return DefWindowProcA(h, msg, wp, lp);
    (*reinterpret_cast<const std::function<void()>*>(lp))();
    return 0;
}

void CreateUiMessages() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = UiMessagesProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QvUiMessages";
    RegisterClassA(&wc);
    uiMessages =
        CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}
} // namespace

void RunAsUser(const std::function<void()>& user) {
    if (!uiMessages) CreateUiMessages();
    std::atomic<bool> done{false};
    std::exception_ptr thrown;
    std::thread thread([&] {
        try {
            user();
        } catch (...) {
            thrown = std::current_exception();
        }
        // A user who gave up leaves no window waiting for an answer: the test ends now, not at
        // its time-out.
        if (thrown || ::testing::Test::HasFatalFailure()) PostMessageA(uiMessages, kEndModalLoops, 0, 0);
        done = true;
    });
    while (!done) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        ui::DoEvents();
    }
    thread.join();
    if (thrown) std::rethrow_exception(thrown);
}

void OnUiThread(const std::function<void()>& f) {
    if (OnUiThreadNow()) return f();
    SendMessageA(uiMessages, kRunOnUi, 0, reinterpret_cast<LPARAM>(&f));
}

bool WaitOnUi(const std::function<bool()>& done, int ms) {
    for (DWORD end = GetTickCount() + DWORD(ms); !OnUi(done);) {
        if (int(end - GetTickCount()) <= 0) return false;
        Sleep(20);
    }
    return true;
}

void PumpUntilIdle() {
    if (!OnUiThreadNow()) return OnUiThread(PumpUntilIdle);
    // A timer that fires faster than its ticks are served keeps the queue busy: bounded.
    const DWORD start = GetTickCount();
    do {
        ui::DoEvents();
    } while (GetQueueStatus(QS_ALLINPUT) != 0 && int(GetTickCount() - start) < kDeliveryLimitMs);
}

void PaintAndPumpUntilIdle() {
    if (!OnUiThreadNow()) return OnUiThread([] { PaintAndPumpUntilIdle(); });
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM) {
            if (IsWindowVisible(h)) RedrawWindow(h, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            return TRUE;
        },
        0);
    PumpUntilIdle();
}

void ClickAt(POINT p) {
    Press(p, "click 1", 1, 0, "the click");
}

void ClickIn(const RECT& r) {
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // Away from the last click when there is room, so that it cannot make a double-click.
    const int dx = GetSystemMetrics(SM_CXDOUBLECLK) + 1, dy = GetSystemMetrics(SM_CYDOUBLECLK) + 1;
    for (POINT step : {POINT{dx, 0}, POINT{-dx, 0}, POINT{0, dy}, POINT{0, -dy}}) {
        if (!NearLastClick(p)) break;
        const POINT q{lastClick.x + step.x, lastClick.y + step.y};
        if (q.x > r.left + 1 && q.x < r.right - 2 && q.y > r.top + 1 && q.y < r.bottom - 2 &&
            !NearLastClick(q))
            p = q;
    }
    ClickAt(p);
}

void DoubleClickAt(POINT p) {
    Press(p, "click --repeat 2 --delay 60 1", 2, 1, "the double-click");
}

void WaitDoubleClickTime() {
    Pump(static_cast<int>(GetDoubleClickTime()) + 100);
}

HCURSOR CursorAt(POINT p) {
    if (!WatchButtonsOf(WindowFromPoint(p)))
        throw DriverError("the pointer at " + At(p) + " is over no window of this program that takes it");
    const ButtonCounts before = ButtonsSoFar();
    std::string moves = "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y);
    POINT now{};
    // A move to where the pointer already is moves nothing, so it leaves first.
    if (GetCursorPos(&now) && now.x == p.x && now.y == p.y)
        moves = "mousemove " + std::to_string(p.x + 1) + " " + std::to_string(p.y) + " " + moves;
    Xdotool(moves);
    // The window takes the cursor's WM_SETCURSOR as it takes the move, so it is set by then.
    const auto arrived = [&](const ButtonCounts& c) {
        return c.moves > before.moves && c.lastMove.x == p.x && c.lastMove.y == p.y;
    };
    if (!WaitForCounts(arrived, kDeliveryLimitMs, Serve()))
        throw DriverError("the move to " + At(p) + " never reached the window");
    CURSORINFO ci{};
    ci.cbSize = sizeof ci;
    GetCursorInfo(&ci);
    return ci.hCursor;
}

void FocusWindow(HWND topLevel) {
    // Wine's X window for a top-level window is found by its title.
    char title[256];
    GetWindowTextA(topLevel, title, sizeof title);
    Xdotool(std::string("search --sync --onlyvisible --name '") + title + "' windowfocus --sync");
    const DWORD thread = GetWindowThreadProcessId(topLevel, nullptr);
    const auto focused = [&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetForegroundWindow() == topLevel ||
               (GetGUIThreadInfo(thread, &info) && info.hwndFocus &&
                (info.hwndFocus == topLevel || IsChild(topLevel, info.hwndFocus)));
    };
    if (!WaitFor(focused, kDeliveryLimitMs))
        throw DriverError("the window '" + std::string(title) + "' never took the focus");
}

namespace {
// How many keys the xdotool key list `keys` presses: its sequences are separated by spaces,
// the keys of one sequence ("alt+F4") by '+'.
int KeysIn(const std::string& keys) {
    int n = 0;
    bool inKey = false;
    for (char ch : keys) {
        const bool separator = ch == ' ' || ch == '+';
        if (!separator && !inKey) ++n;
        inKey = !separator;
    }
    return n;
}
} // namespace

void Keys(HWND target, const std::string& keys) {
    FocusWindow(GetAncestor(target, GA_ROOT));
    if (!WatchButtonsOf(target))
        throw DriverError("the keys '" + keys + "' are aimed at no window of this program");
    const ButtonCounts before = ButtonsSoFar();
    Xdotool("key --delay 30 " + keys);
    const int releases = before.keyReleases + KeysIn(keys);
    if (!WaitForCounts([&](const ButtonCounts& c) { return c.keyReleases >= releases; }, kDeliveryLimitMs,
                       Serve()))
        throw DriverError("the keys '" + keys + "' never reached the window");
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
