// Helper of scripts/bench-install: looks at the running setup program's wizard from another
// process. Under Wine the X server sees only top-level windows, so xdotool cannot tell which
// page is shown nor where a control lies; the window system can.
//
//   WizardWatch where CONTROL   prints "x y", the screen point of the middle of the child
//                               window named CONTROL (the toolkit names them after their controls)
//   WizardWatch time FROM TO    waits until the child window FROM is shown (prints "watching"),
//                               then until it is hidden and TO is visible; prints the
//                               milliseconds from the one to the other
//
// Exit code 0 on success, 1 when the window does not appear within ten minutes, 2 on bad use.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr DWORD kPollMs = 5;
constexpr int kMaxPolls = 600000 / int(kPollMs);

struct Search {
    const char* name;
    HWND found;
};

BOOL CALLBACK MatchChild(HWND child, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    char text[128] = {};
    GetWindowTextA(child, text, sizeof text);
    if (std::strcmp(text, search->name) != 0) return TRUE;
    search->found = child;
    return FALSE;
}

// Every top-level window of the wizard's title is searched: the folder chooser and the
// question carry the same title.
BOOL CALLBACK SearchTopLevel(HWND top, LPARAM param) {
    char title[64] = {};
    GetWindowTextA(top, title, sizeof title);
    if (std::strcmp(title, "QTV Installer") == 0) EnumChildWindows(top, MatchChild, param);
    return reinterpret_cast<Search*>(param)->found == nullptr;
}

HWND FindControl(const char* name) {
    Search search{name, nullptr};
    EnumWindows(SearchTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Polls until the control exists and its visibility is `visible`.
bool WaitVisible(const char* name, bool visible) {
    for (int poll = 0; poll < kMaxPolls; ++poll, Sleep(kPollMs)) {
        HWND control = FindControl(name);
        if (control && (IsWindowVisible(control) != FALSE) == visible) return true;
    }
    return false;
}

double NowMs() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

int Where(const char* name) {
    if (!WaitVisible(name, true)) return 1;
    RECT r;
    GetWindowRect(FindControl(name), &r);
    std::printf("%ld %ld\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return 0;
}

int Time(const char* from, const char* to) {
    if (!WaitVisible(from, true)) return 1;
    std::printf("watching\n"); // the caller may act now
    std::fflush(stdout);
    if (!WaitVisible(from, false)) return 1;
    const double start = NowMs();
    if (!WaitVisible(to, true)) return 1;
    std::printf("%.0f\n", NowMs() - start);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "where") return Where(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "time") return Time(argv[2], argv[3]);
    std::fprintf(stderr, "usage: WizardWatch where CONTROL | WizardWatch time FROM TO\n");
    return 2;
}
