#include "InstallerDriver.h"

#include "ui/tests/Driver.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>

namespace e2e {

namespace {

std::string TextOf(HWND h) {
    char text[512];
    return std::string(text, size_t(GetWindowTextA(h, text, sizeof text)));
}

std::string ClassOf(HWND h) {
    char name[128];
    return std::string(name, size_t(GetClassNameA(h, name, sizeof name)));
}

} // namespace

std::string BuildFile(const std::string& relative) {
    char self[MAX_PATH];
    const std::string path(self, GetModuleFileNameA(nullptr, self, MAX_PATH));
    // this program lies in <build>\tests\e2e
    const std::string e2e = path.substr(0, path.find_last_of('\\'));
    return e2e.substr(0, e2e.rfind("\\tests\\e2e")) + "\\" + relative;
}

std::string InstallerPath() {
    return BuildFile("setup\\installer-horvanelite.exe");
}

std::string TestSettingsInstallerPath() {
    return BuildFile("tests\\e2e\\installer-horvanelite-test.exe");
}

Installer::Installer(const std::string& exe) {
    const std::string folder = exe.substr(0, exe.find_last_of('\\'));
    std::string command = "\"" + exe + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    if (!CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si,
                        &pi_)) {
        fprintf(stderr, "cannot start %s: error %lu\n", exe.c_str(), GetLastError());
        pi_ = {};
    }
}

Installer::~Installer() {
    if (Running()) TerminateProcess(pi_.hProcess, 99); // a test that failed midway
    if (pi_.hProcess) CloseHandle(pi_.hProcess);
    if (pi_.hThread) CloseHandle(pi_.hThread);
}

bool Installer::Running() const {
    return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT;
}

DWORD Installer::WaitForExit(int ms) {
    if (!pi_.hProcess || WaitForSingleObject(pi_.hProcess, DWORD(ms)) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(pi_.hProcess, &code);
    return code;
}

std::vector<HWND> Installer::Windows() const {
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } search{pi_.dwProcessId, {}};
    EnumWindows(
        [](HWND h, LPARAM lp) {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            if (pid == s->pid) s->found.push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND Installer::VisibleWindowWith(const std::string& child, const std::string& without) const {
    for (HWND h : Windows())
        if (IsWindowVisible(h) && ChildNamed(h, child) && (without.empty() || !ChildNamed(h, without)))
            return h;
    return nullptr;
}

HWND Installer::WaitForWizard(int ms) {
    HWND wizard = nullptr;
    WaitUntil(
        [&] {
            for (HWND h : Windows())
                if (IsWindowVisible(h) && TextOf(h) == "QTV Installer" && ChildNamed(h, "frmSeccion(0)"))
                    wizard = h;
            return wizard != nullptr || !Running();
        },
        ms);
    if (wizard) uitest::WaitForInputIdleOf(wizard); // painted and waiting before anyone looks or clicks
    return wizard;
}

ShownBox Installer::WaitForMessageBox(int ms) const {
    ShownBox box;
    WaitUntil(
        [&] {
            for (HWND h : Windows()) {
                if (!IsWindowVisible(h) || ClassOf(h) != "#32770") continue;
                char text[1024];
                GetDlgItemTextA(h, 0xFFFF, text, sizeof text);
                box = {h, text, TextOf(h)};
            }
            return bool(box) || !Running();
        },
        ms);
    if (box) uitest::WaitForInputIdleOf(box.hwnd);
    return box;
}

HWND ChildNamed(HWND top, const std::string& name) {
    struct Search {
        const std::string& name;
        HWND found;
    } search{name, nullptr};
    EnumChildWindows(
        top,
        [](HWND h, LPARAM lp) {
            auto* s = reinterpret_cast<Search*>(lp);
            if (TextOf(h) != s->name) return TRUE;
            s->found = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

bool FocusPathBox(HWND wizard) {
    HWND edit = FindWindowExA(ChildNamed(wizard, "txtPath"), nullptr, "Edit", nullptr);
    for (int attempt = 0; attempt < 3; ++attempt) {
        ClickChild(ChildNamed(wizard, "txtPath"));
        if (!WaitUntil([&] { return FocusOf(wizard) == edit; }, 5000)) continue;
        uitest::WaitForInputIdleOf(wizard); // returns at once after the program's first idle under Wine
        if (FocusOf(wizard) == edit) return true;
    }
    return false;
}

RECT ListRowRect(HWND list, int row) {
    RECT rect{LVIR_BOUNDS, 0, 0, 0};
    DWORD pid = 0;
    GetWindowThreadProcessId(list, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    void* lent =
        process ? VirtualAllocEx(process, nullptr, sizeof rect, MEM_COMMIT, PAGE_READWRITE) : nullptr;
    if (lent && WriteProcessMemory(process, lent, &rect, sizeof rect, nullptr) &&
        SendMessageA(list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(lent)))
        ReadProcessMemory(process, lent, &rect, sizeof rect, nullptr);
    if (lent) VirtualFreeEx(process, lent, 0, MEM_RELEASE);
    if (process) CloseHandle(process);
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool PageShown(HWND wizard, int n) {
    HWND page = ChildNamed(wizard, "frmSeccion(" + std::to_string(n) + ")");
    return page && IsWindowVisible(page);
}

bool WaitForPage(HWND wizard, int n, int ms) {
    return WaitUntil([&] { return PageShown(wizard, n); }, ms);
}

std::string PathBoxText(HWND wizard) {
    HWND box = ChildNamed(wizard, "txtPath");
    HWND edit = box ? FindWindowExA(box, nullptr, "Edit", nullptr) : nullptr;
    if (!edit) return "(no path box)";
    char text[MAX_PATH * 2];
    // GetWindowText does not ask a control of another process for its text
    const LRESULT n = SendMessageA(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return std::string(text, size_t(n));
}

std::string PathBoxTextOnce(HWND wizard, const std::string& expected, int ms) {
    WaitUntil([&] { return PathBoxText(wizard) == expected; }, ms);
    return PathBoxText(wizard);
}

void ClickAt(HWND window, int xTwips, int yTwips) {
    RECT r;
    GetWindowRect(window, &r);
    uitest::ClickAt({r.left + xTwips / 15, r.top + yTwips / 15});
}

void ClickChild(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    uitest::ClickIn(r);
}

void Answer(const ShownBox& box) {
    ClickChild(GetDlgItem(box.hwnd, IDOK));
}

void TypeKeys(const std::string& keys) {
    uitest::Xdotool("key --delay 40 " + keys);
}

void TypeText(const std::string& text) {
    uitest::Xdotool("type --delay 60 '" + text + "'");
}

void ClickButton(HWND wizard, const std::string& name) {
    ClickChild(ChildNamed(wizard, name));
}

void ExitAndAnswer(const Installer& run, HWND wizard, bool yes) {
    ClickButton(wizard, "cmdSalir");
    HWND dialog = nullptr;
    WaitUntil([&] { return (dialog = run.VisibleWindowWith("cmdAceptar", "TreeFolder1")) != nullptr; },
              20000);
    if (!dialog) return;
    uitest::WaitForInputIdleOf(dialog);
    ClickChild(ChildNamed(dialog, yes ? "cmdAceptar" : "cmdSalir"));
    WaitUntil([&] { return !IsWindowVisible(dialog); }, 20000);
}

bool ToFolderPageWithoutUpdate(HWND wizard) {
    ClickButton(wizard, "cmdSiguiente");
    if (!WaitForPage(wizard, 1, 20000)) return false;
    ClickChild(ChildNamed(wizard, "chkUpdate"));
    ClickButton(wizard, "cmdSiguiente");
    return WaitForPage(wizard, 2, 20000);
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
    for (DWORD end = GetTickCount() + DWORD(ms); !done();) {
        if (int(end - GetTickCount()) <= 0) return done();
        Sleep(50);
    }
    return true;
}

} // namespace e2e
