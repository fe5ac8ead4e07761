#include "App.h"

#include <commctrl.h>

namespace ui {

void Init() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_USEREX_CLASSES};
    InitCommonControlsEx(&icc);
}

void DoEvents() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam)); // leave it for the outer loop
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

int RunMessageLoop() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

HCURSOR HandCursor() {
    static HCURSOR hand = [] {
        auto c = static_cast<HCURSOR>(
            LoadImageA(GetModuleHandleA(nullptr), "HAND_CURSOR", IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
        return c ? c : LoadCursor(nullptr, IDC_HAND);
    }();
    return hand;
}

} // namespace ui
