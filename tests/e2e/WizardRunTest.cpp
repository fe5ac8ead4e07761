// The real program's wizard from outside: where it starts, leaving it without installing, its
// outline on the screen and moving it.
#include "support/InstallerDriver.h"
#include "support/Machine.h"
#include "ui/tests/Driver.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <iterator>
#include <optional>

using namespace e2e;

namespace {

const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Horvane Lite EU";

class WizardRun : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateFrameworkKey();
        wizard = run.WaitForWizard();
        ASSERT_NE(wizard, nullptr);
    }
    Installer run;
    HWND wizard = nullptr;
};

TEST_F(WizardRun, OpensOnPage0WithTheDefaultFolderAndItsCaptionWithoutBorder) {
    EXPECT_TRUE(PageShown(wizard, 0));
    for (int page : {1, 2, 5, 6, 7, 8})
        EXPECT_FALSE(PageShown(wizard, page)) << page;
    EXPECT_EQ(PathBoxText(wizard), SpecialFolder(CSIDL_PROGRAM_FILES) + "Horvane Lite EU\\");
    char caption[64];
    GetWindowTextA(wizard, caption, sizeof caption);
    EXPECT_STREQ(caption, "QTV Installer");
    EXPECT_TRUE(GetWindowLongA(wizard, GWL_EXSTYLE) & WS_EX_APPWINDOW); // in the taskbar
    EXPECT_FALSE(GetWindowLongA(wizard, GWL_STYLE) & (WS_CAPTION | WS_BORDER | WS_THICKFRAME));
}

TEST_F(WizardRun, ExitNoStaysYesInterruptsFinishEndsWithoutInstalling) {
    ExitAndAnswer(run, wizard, false);
    EXPECT_TRUE(PageShown(wizard, 0));
    ClickButton(wizard, "cmdSiguiente");
    ASSERT_TRUE(WaitForPage(wizard, 1, 20000));
    ExitAndAnswer(run, wizard, true);
    ASSERT_TRUE(WaitForPage(wizard, 8, 20000));
    ClickButton(wizard, "cmdSalir"); // Finish
    EXPECT_EQ(run.WaitForExit(), 0u);
    EXPECT_FALSE(RegKeyPresent(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(FolderExists(SpecialFolder(CSIDL_PROGRAM_FILES) + "Horvane Lite EU"));
    EXPECT_FALSE(FileExists(SystemFolder() + "extract32.exe"));
}

TEST_F(WizardRun, TheDesktopShowsThroughItsCutOutsAndDraggingTheTitleBandMovesIt) {
    RECT w;
    GetWindowRect(wizard, &w);
    EXPECT_EQ(w.right - w.left, 466);
    EXPECT_EQ(w.bottom - w.top, 299);
    const POINT through[] = {{0, 0}, {0, 298}, {465, 0}, {358, 154}, {430, 290}};
    const POINT solid[] = {{150, 150}, {175, 10}, {430, 154}, {345, 60}};
    // The program being idle does not mean that the X server shows its picture yet: wait
    // until it shows the window's solid parts before looking at what shows through.
    std::optional<uitest::Screenshot> shown;
    COLORREF desktop = 0;
    WaitUntil(
        [&] {
            shown.emplace();
            desktop = shown->Pixel({2, 2});
            return std::none_of(std::begin(solid), std::end(solid), [&](POINT p) {
                return shown->Pixel({w.left + p.x, w.top + p.y}) == desktop;
            });
        },
        20000);
    const uitest::Screenshot& shot = *shown;
    for (POINT p : through)
        EXPECT_EQ(shot.Pixel({w.left + p.x, w.top + p.y}), desktop) << p.x << "," << p.y;
    for (POINT p : solid)
        EXPECT_NE(shot.Pixel({w.left + p.x, w.top + p.y}), desktop) << p.x << "," << p.y;
    const HWND underHole = WindowFromPoint({w.left + 358, w.top + 154});
    EXPECT_TRUE(underHole != wizard && !IsChild(wizard, underHole));

    uitest::DragMouse({w.left + 175, w.top + 8}, {w.left + 215, w.top + 38});
    RECT moved;
    // the window follows the queued pointer motion step by step: wait for where it ends
    WaitUntil([&] { return GetWindowRect(wizard, &moved) && moved.left - w.left == 40 && moved.top - w.top == 30; },
              20000);
    EXPECT_EQ(moved.left - w.left, 40);
    EXPECT_EQ(moved.top - w.top, 30);
}

} // namespace
