// The real program's wizard closed from outside, as a user closes a window: Alt+F4 on the
// keyboard and the taskbar's Close. Each does what the Exit button does on that page.
#include "support/InstallRun.h"
#include "support/Machine.h"
#include "ui/tests/Driver.h"

#include <gtest/gtest.h>

#include <shlobj.h>

using namespace e2e;

namespace {

// Alt+F4 as the user presses it: the X focus to the one visible window of that title, then
// the keys.
void PressAltF4() {
    uitest::RunUnix("xdotool", "search --onlyvisible --name '^QTV Installer$' windowfocus --sync key alt+F4");
}

// The taskbar's Close: the system command it sends to the window.
void TaskbarClose(HWND window) {
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

HWND WaitForQuestion(const Installer& run) {
    HWND dialog = nullptr;
    WaitUntil([&] { return (dialog = run.VisibleWindowWith("cmdAceptar", "TreeFolder1")) != nullptr; },
              20000);
    if (dialog) uitest::WaitForInputIdleOf(dialog);
    return dialog;
}

void Answer(HWND question, bool yes) {
    ClickChild(ChildNamed(question, yes ? "cmdAceptar" : "cmdSalir"));
    WaitUntil([&] { return !IsWindowVisible(question); }, 20000);
}

TEST(WizardCloseRun, AltF4AndTheTaskbarAskOnTheFirstPagesAndFinishTheInterruptedPage) {
    CreateFrameworkKey();
    Installer run;
    const HWND wizard = run.WaitForWizard();
    ASSERT_NE(wizard, nullptr);

    PressAltF4();
    HWND question = WaitForQuestion(run);
    ASSERT_NE(question, nullptr) << "Alt+F4 on page 0 asks";
    Answer(question, false);
    EXPECT_TRUE(PageShown(wizard, 0));
    EXPECT_TRUE(run.Running() && IsWindowVisible(wizard));

    ClickButton(wizard, "cmdSiguiente");
    ASSERT_TRUE(WaitForPage(wizard, 1, 20000));
    TaskbarClose(wizard);
    question = WaitForQuestion(run);
    ASSERT_NE(question, nullptr) << "the taskbar's Close on page 1 asks";
    Answer(question, true);
    ASSERT_TRUE(WaitForPage(wizard, 8, 20000));

    PressAltF4(); // Finish on the interrupted page
    EXPECT_EQ(run.WaitForExit(), 0u);
    EXPECT_FALSE(FolderExists(DefaultFolder()));
}

// Pages 5 and 6 have Exit disabled: a close sent there changes nothing, and the installation
// ends on page 7, where Alt+F4 is Finish. The installation's extraction and registration runs
// hold the program on page 6 for seconds, yielding every 100 ms, so both closes reach it there.
TEST_F(InstallRun, ClosedDuringTheStepsItGoesOnAndOnTheFinishedPageAltF4Finishes) {
    Installer run;
    HWND wizard = Start(run);
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(ToFolderPageWithoutUpdate(wizard));
    ClickButton(wizard, "cmdSiguiente");
    ASSERT_TRUE(WaitForPage(wizard, 6, 60000));
    TaskbarClose(wizard);
    PressAltF4();

    ASSERT_TRUE(WaitForPage(wizard, 7, 240000)) << "the installation did not end on page 7";
    EXPECT_TRUE(run.Running() && IsWindowVisible(wizard));
    EXPECT_EQ(run.VisibleWindowWith("cmdAceptar", "TreeFolder1"), nullptr) << "no question on the way";

    PressAltF4();
    EXPECT_EQ(run.WaitForExit(), 0u);
    // the finish step ran: the shortcuts of the ticked options are there
    EXPECT_TRUE(FileExists(StartMenuFolder() + "Horvane Lite EU.lnk"));
    EXPECT_TRUE(FileExists(SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "Horvane Lite EU.lnk"));
}

} // namespace
