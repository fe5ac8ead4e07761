// The wizard closed from the platform (Alt+F4, the taskbar's Close) does what its Exit button
// does at that moment; the two small windows only hide.
#include "WizardFixture.h"

#include "ui/MsgBox.h"

using namespace wizardtest;
using modDeclarate::CurrentSection;
using Pages = std::vector<int16_t>;

namespace {

// What the platform sends: WM_CLOSE itself, or the system command of Alt+F4 and the taskbar.
struct CloseWay {
    const char* name;
    UINT msg;
    WPARAM wp;
};
const CloseWay kCloseWays[] = {{"WM_CLOSE", WM_CLOSE, 0}, {"SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE}};

void Close(HWND window, const CloseWay& way) {
    PostMessageA(window, way.msg, way.wp, 0);
}

// Sends the close and returns once the window has handled it; false if it is still busy with
// it, as it would be inside a question that should not have been asked.
bool CloseHandled(HWND window, const CloseWay& way) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, way.msg, way.wp, 0, SMTO_NORMAL, 20000, &result) != 0;
}

bool QuestionShown() {
    return UI(IsWindowVisible(frmDialog().Hwnd()) != FALSE);
}

// Waits for the question and answers it; false if none came.
bool AnswerQuestion(bool yes) {
    if (!uitest::WaitOnUi([] { return IsWindowVisible(frmDialog().Hwnd()) != FALSE; })) return false;
    uitest::PumpUntilIdle(); // the question laid out before its buttons are found on the screen
    frmDialogForm& dialog = frmDialog();
    Wizard::ClickUntil(yes ? dialog.cmdAceptar : dialog.cmdSalir,
                       [&] { return !IsWindowVisible(dialog.Hwnd()); });
    return true;
}

TEST_F(Wizard, ClosedOnTheFirstPagesItAsksAsExitDoesAndNoLeavesThePage) {
    const HWND wizard = main->Hwnd();
    uitest::RunAsUser([&] {
        for (int16_t page : {0, 1, 2}) {
            GoToPage(page);
            for (const CloseWay& way : kCloseWays) {
                Close(wizard, way);
                ASSERT_TRUE(AnswerQuestion(false)) << "no question on page " << page << " after " << way.name;
                EXPECT_EQ(VisiblePages(), Pages{page}) << way.name;
                EXPECT_TRUE(uitest::WaitOnUi([&] { return IsWindowEnabled(wizard) != FALSE; })) << way.name;
                EXPECT_TRUE(IsWindowVisible(wizard)) << way.name;
                EXPECT_EQ(UI(frmDialog().result), IDNO) << way.name;
            }
        }
        Close(wizard, kCloseWays[0]);
        ASSERT_TRUE(AnswerQuestion(true));
        EXPECT_TRUE(uitest::WaitOnUi([] { return CurrentSection == 8; }));
    });
    EXPECT_EQ(VisiblePages(), Pages{8});
}

TEST_F(Wizard, ClosedOnTheInterruptedPageItFinishesAsExitDoes) {
    int boxes = 0;
    ui::SetMsgBoxHook([&](HWND, const std::string&, const std::string&, UINT) { return ++boxes, IDOK; });
    const HWND wizard = main->Hwnd();
    uitest::RunAsUser([&] {
        ExitAndAnswer(true);
        ASSERT_EQ(UI(CurrentSection), 8);
        EXPECT_TRUE(CloseHandled(wizard, kCloseWays[1]));
    });
    EXPECT_FALSE(main->Loaded());
    EXPECT_FALSE(frmDialog().Loaded() || frmFolders().Loaded());
    MSG quit;
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)); // the program's loop ends
    EXPECT_EQ(boxes, 0);
}

// Pages 5 and 6 disable Exit, and the question disables the whole wizard beneath it: no press
// reaches Exit then, and no close does anything either.
TEST_F(Wizard, ClosedWhileExitCannotBePressedNothingHappens) {
    const HWND wizard = main->Hwnd();
    uitest::RunAsUser([&] {
        GoToPage(1);
        uitest::OnUi([&] { main->cmdSalir.SetEnabled(false); }); // as pages 5 and 6 leave it
        for (const CloseWay& way : kCloseWays) {
            EXPECT_TRUE(CloseHandled(wizard, way)) << way.name;
            EXPECT_FALSE(QuestionShown()) << way.name;
            EXPECT_TRUE(UI(main->Loaded()) && IsWindowVisible(wizard)) << way.name;
            EXPECT_EQ(VisiblePages(), Pages{1}) << way.name;
        }
        uitest::OnUi([&] { main->cmdSalir.SetEnabled(true); });

        ClickUntil(main->cmdSalir, [] { return IsWindowVisible(frmDialog().Hwnd()) != FALSE; });
        for (const CloseWay& way : kCloseWays) {
            EXPECT_TRUE(CloseHandled(wizard, way)) << way.name;
            EXPECT_TRUE(QuestionShown()) << way.name; // the one question, still waiting
        }
        ASSERT_TRUE(AnswerQuestion(false));
        EXPECT_FALSE(QuestionShown());
        EXPECT_EQ(VisiblePages(), Pages{1});
    });
}

// The small windows keep their own rule: closed, they hide, and the wizard's modal show
// returns with the answer of the last button pressed.
TEST_F(Wizard, TheClosedQuestionHidesAndLeavesTheWizardOnItsPage) {
    uitest::RunAsUser([&] {
        ClickUntil(main->cmdSalir, [] { return IsWindowVisible(frmDialog().Hwnd()) != FALSE; });
        Close(UI(frmDialog().Hwnd()), kCloseWays[0]);
        EXPECT_TRUE(uitest::WaitOnUi([] { return !IsWindowVisible(frmDialog().Hwnd()); }));
        EXPECT_TRUE(uitest::WaitOnUi([&] { return IsWindowEnabled(main->Hwnd()) != FALSE; }));
        EXPECT_TRUE(UI(frmDialog().Loaded()));
        EXPECT_EQ(UI(frmDialog().result), 0);
        EXPECT_EQ(VisiblePages(), Pages{0});
    });
}

} // namespace
