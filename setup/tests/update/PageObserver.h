// What the wizard shows at the moments of the update step that a test can catch without a
// hook in the program: when the step shows its bar, and when it hands over to page 6, whose
// installation step moves the cabinets out of the cabinet folder straight away.
//
// Both moments are a window being shown (the bar's, page 6's frame), and showing a window
// sends it WM_SHOWWINDOW on the program's thread before ShowWindow returns. A WH_CALLWNDPROC
// hook of that thread sees the message first and copies what it needs there and then: the
// program goes on only after the copy, so nothing it does next can come before it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// What page 5 shows, as the update step leaves it.
struct PageState {
    std::string seccion5;   // lblSeccion5
    std::string updateInfo; // lblUpdateInfo
    std::string tooltip;    // lblTooltip
    bool updateInfoVisible = false;
    bool imgVisible = false; // imgUpdate
    bool barVisible = false; // barUpdate
    bool barRunning = false;
    bool operator==(const PageState&) const = default;
};
std::ostream& operator<<(std::ostream& out, const PageState& s);

// Watches frmMain from the program's thread, from construction (once frmMain is loaded) to
// destruction. Read its records once the wizard has stopped on a page.
class PageObserver {
  public:
    PageObserver();
    ~PageObserver();
    PageObserver(const PageObserver&) = delete;
    PageObserver& operator=(const PageObserver&) = delete;

    // The page frames shown, in order.
    std::vector<int16_t> pagesShown;
    // Page 5 when the step showed its bar; none if it never did.
    std::optional<PageState> atBarShown;
    // Page 5 when page 6 was shown, and CurrentSection then.
    std::optional<PageState> atPage6;
    int16_t sectionAtPage6 = -1;
    // The files of the cabinet folder when page 6 was shown: name and bytes.
    std::map<std::string, std::string> cabinetsAtPage6;
    // Run when page 6 is shown, after the records above, before the installation step.
    std::function<void()> onPage6;

  private:
    static LRESULT CALLBACK Observe(int code, WPARAM wp, LPARAM lp);
    void Shown(HWND window);

    HHOOK hook_ = nullptr;
};

// The cabinet folder that the update step made, without a final "\"; "" when none is held.
std::string CabinetFolderPath();
