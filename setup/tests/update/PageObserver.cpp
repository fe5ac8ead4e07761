#include "PageObserver.h"

#include "../TestSupport.h"
#include "UpdateTestSupport.h"
#include "modDeclarate.h"
#include "modUpdateCabinetFolder.h"
#include "windows/frmMain.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

PageObserver* observing = nullptr; // the hook procedure's way back to its observer

PageState Snapshot() {
    frmMainForm& m = frmMain();
    return {m.lblSeccion5.Caption(),   m.lblUpdateInfo.Caption(), m.lblTooltip.Caption(),
            m.lblUpdateInfo.Visible(), m.imgUpdate.Visible(),     m.barUpdate.Visible(),
            m.barUpdate.Running()};
}

std::map<std::string, std::string> FilesOf(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : FileNames(folder))
        files[name] = ReadBytes(folder + "\\" + name);
    return files;
}

} // namespace

std::ostream& operator<<(std::ostream& out, const PageState& s) {
    return out << "{lblSeccion5 \"" << s.seccion5 << "\", lblUpdateInfo \"" << s.updateInfo
               << (s.updateInfoVisible ? "\" shown" : "\" hidden") << ", lblTooltip \"" << s.tooltip
               << "\", imgUpdate " << (s.imgVisible ? "shown" : "hidden") << ", barUpdate "
               << (s.barVisible ? "shown" : "hidden") << (s.barRunning ? " running}" : " stopped}");
}

std::string CabinetFolderPath() {
    const std::string folder = modUpdate::CabinetFolder();
    return folder.empty() ? folder : folder.substr(0, folder.size() - 1);
}

PageObserver::PageObserver() {
    if (observing) throw std::logic_error("one page observer at a time");
    observing = this;
    hook_ = SetWindowsHookExA(WH_CALLWNDPROC, Observe, nullptr, GetCurrentThreadId());
    if (!hook_) throw std::runtime_error("WH_CALLWNDPROC hook refused");
}

PageObserver::~PageObserver() {
    UnhookWindowsHookEx(hook_);
    observing = nullptr;
}

LRESULT CALLBACK PageObserver::Observe(int code, WPARAM wp, LPARAM lp) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lp);
    // lParam 0: shown by ShowWindow, not because an owner window opened.
    if (code == HC_ACTION && sent->message == WM_SHOWWINDOW && sent->wParam && sent->lParam == 0) {
        try { // nothing may unwind through the system's frames
            observing->Shown(sent->hwnd);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "observing the wizard: " << e.what();
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

void PageObserver::Shown(HWND window) {
    frmMainForm& m = frmMain();
    if (window == m.barUpdate.Hwnd()) atBarShown = Snapshot();
    for (int16_t page : {0, 1, 2, 5, 6, 7, 8}) {
        if (window != m.frmSeccion(page)->Hwnd()) continue;
        pagesShown.push_back(page);
        if (page != 6) continue;
        atPage6 = Snapshot();
        sectionAtPage6 = modDeclarate::CurrentSection;
        cabinetsAtPage6 = FilesOf(CabinetFolderPath());
        if (onPage6) onPage6();
    }
}
