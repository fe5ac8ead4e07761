#include "ButtonWatch.h"

#include <mutex>
#include <set>

namespace uitest {

namespace {
std::mutex guard;
ButtonCounts counts;
std::set<DWORD> watchedThreads;
HANDLE taken = CreateEventA(nullptr, FALSE, FALSE, nullptr); // auto-reset: a wake-up, not a state

// A WH_GETMESSAGE hook runs as the thread takes a message from its queue, in whatever loop
// it is serving (modal loops and the system's move loop included).
LRESULT CALLBACK Taken(int code, WPARAM removal, LPARAM lp) {
    const MSG* msg = reinterpret_cast<const MSG*>(lp);
    if (code == HC_ACTION && removal == PM_REMOVE) {
        std::unique_lock<std::mutex> lock(guard);
        bool counted = true;
        switch (msg->message) {
        case WM_LBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
            ++counts.presses;
            counts.lastPressTime = msg->time;
            break;
        case WM_LBUTTONDBLCLK:
        case WM_NCLBUTTONDBLCLK:
            ++counts.doubles;
            counts.lastPressTime = msg->time;
            break;
        case WM_LBUTTONUP:
        case WM_NCLBUTTONUP:
            ++counts.releases;
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            ++counts.keyReleases;
            break;
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE:
            ++counts.moves;
            counts.lastMove = msg->pt;
            break;
        default:
            counted = false;
            break;
        }
        lock.unlock();
        if (counted) SetEvent(taken);
    }
    return CallNextHookEx(nullptr, code, removal, lp);
}

bool TakesTheMouse(HWND window) {
    for (HWND w = window; w; w = GetAncestor(w, GA_PARENT)) {
        if (w == GetDesktopWindow()) break;
        if (!IsWindowEnabled(w)) return false;
    }
    return true;
}
} // namespace

bool WatchButtonsOf(HWND window) {
    DWORD pid = 0;
    const DWORD thread = window ? GetWindowThreadProcessId(window, &pid) : 0;
    if (!thread || pid != GetCurrentProcessId() || !TakesTheMouse(window)) return false;
    std::lock_guard<std::mutex> lock(guard);
    if (watchedThreads.count(thread)) return true;
    if (!SetWindowsHookExA(WH_GETMESSAGE, Taken, nullptr, thread)) return false;
    watchedThreads.insert(thread); // kept for the program's life: the thread serves every test
    return true;
}

ButtonCounts ButtonsSoFar() {
    std::lock_guard<std::mutex> lock(guard);
    return counts;
}

bool WaitForCounts(const std::function<bool(const ButtonCounts&)>& done, int ms,
                   const std::function<void()>& serve) {
    const DWORD start = GetTickCount();
    for (int left = ms; !done(ButtonsSoFar()); left = ms - int(GetTickCount() - start)) {
        if (left <= 0) return false;
        if (!serve) {
            WaitForSingleObject(taken, DWORD(left));
        } else if (MsgWaitForMultipleObjects(1, &taken, FALSE, DWORD(left), QS_ALLINPUT) ==
                   WAIT_OBJECT_0 + 1) {
            serve();
        }
    }
    return true;
}

} // namespace uitest
