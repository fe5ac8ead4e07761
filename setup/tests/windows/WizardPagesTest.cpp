// The wizard's start, its page flow and its language choice, with the real mouse.
#include "WizardFixture.h"

#include "ui/MsgBox.h"

#include <shlobj.h>

#include <cstdlib>

using namespace wizardtest;
using modDeclarate::CurrentSection;
using Pages = std::vector<int16_t>;

namespace {

struct Language {
    const char* code;  // of its table
    const char* index; // in the list
    const char* name;  // as the list shows it
    const char* title; // from the description
    const char* next;  // the Next button's caption, pinned
};

const Language kEnglish{"EN", "0", "English", "Attendance control Horvane Lite EU", "Next"};
const Language kSpanish{"ES", "1", "Espa\xF1ol", "Control de presencia Horvane Lite EU", "Siguiente"};
const Language kFrench{"FR", "4", "Fran\xE7" "ais", "Contr\xF3le de pr\xE9sence Horvane Lite EU", "Suivant"};

// The system language of this run (LC_ALL), as the test's registration states it.
const Language& SystemLanguage() {
    const char* expected = std::getenv("QV_EXPECT_LANGUAGE");
    return expected && std::string(expected) == "es" ? kSpanish : kEnglish;
}

// The title, page 0 and the captions of every button of the three windows, in `lang`.
void ExpectLabelledIn(const Language& lang) {
    frmMainForm& m = frmMain();
    EXPECT_EQ(UI(m.lblTitle.Caption()), lang.title);
    EXPECT_EQ(UI(m.lblSeccion0.Caption()), TableText(lang.code, "section_0"));
    EXPECT_EQ(UI(m.cmdSiguiente.Text()), lang.next);
    EXPECT_EQ(UI(m.cmdAnterior.Text()), TableText(lang.code, "button_previus"));
    EXPECT_EQ(UI(m.cmdSalir.Text()), TableText(lang.code, "button_close"));
    EXPECT_EQ(UI(frmFolders().cmdAceptar.Text()), TableText(lang.code, "button_acept"));
    EXPECT_EQ(UI(frmFolders().cmdSalir.Text()), TableText(lang.code, "button_close"));
    EXPECT_EQ(UI(frmDialog().cmdAceptar.Text()), TableText(lang.code, "button_yes"));
    EXPECT_EQ(UI(frmDialog().cmdSalir.Text()), TableText(lang.code, "button_no"));
}

TEST_F(Wizard, OpensOnPage0InTheSystemLanguageWithTheDefaultFolder) {
    const Language& lang = SystemLanguage();
    EXPECT_EQ(VisiblePages(), Pages{0});
    EXPECT_EQ(CurrentSection, 0);
    EXPECT_FALSE(main->cmdAnterior.Enabled());
    EXPECT_TRUE(main->cmdSiguiente.Enabled());
    EXPECT_TRUE(main->cmdSalir.Enabled());
    EXPECT_EQ(main->cmbLanguages.SelectedIndex(), lang.index);
    EXPECT_EQ(main->cmbLanguages.Text(), std::string(7, ' ') + lang.name);
    uitest::RunAsUser([&] { ExpectLabelledIn(lang); });
    EXPECT_EQ(main->lblTooltip.Caption(), TableText(lang.code, "tooltip_next"));
    char programFiles[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, programFiles, CSIDL_PROGRAM_FILES, FALSE));
    EXPECT_EQ(main->txtPath.Text(), std::string(programFiles) + "\\Horvane Lite EU\\");
    // both dialogs are loaded, hidden, and no question has been answered yet
    EXPECT_TRUE(frmDialog().Loaded() && frmFolders().Loaded());
    EXPECT_FALSE(IsWindowVisible(frmDialog().Hwnd()) || IsWindowVisible(frmFolders().Hwnd()));
    EXPECT_EQ(frmDialog().result, 0);
    EXPECT_NE(SendMessageA(main->Hwnd(), WM_GETICON, ICON_BIG, 0), 0) << "the program's icon";
}

TEST_F(Wizard, ChoosingALanguageRelabelsAllThreeWindowsAndTheNextPages) {
    uitest::RunAsUser([&] {
        controls::ImageCombo& list = main->cmbLanguages;
        uitest::ClickAt(UI(uitest::ScreenPoint(list, list.Width() - 120, 120))); // the arrow
        ASSERT_TRUE(uitest::WaitOnUi([&] { return list.ListVisible(); }));
        uitest::ClickAt(UI(uitest::RowPoint(list.List(), 4)));
        ASSERT_TRUE(uitest::WaitOnUi([&] { return list.SelectedIndex() == kFrench.index; }));
        ExpectLabelledIn(kFrench);
        EXPECT_EQ(UI(main->lblTooltip.Caption()), TableText("FR", "tooltip_previus"));

        GoToPage(1);
        const std::string welcome = UI(main->lblSeccion1.Caption());
        EXPECT_EQ(welcome, TableText("FR", "section_1"));
        EXPECT_NE(welcome.find("Horvane Lite EU sur votre ordinateur.\r\n"), std::string::npos) << welcome;
        EXPECT_EQ(UI(main->lblUpdateCheck.Caption()), TableText("FR", "update_check"));
        EXPECT_EQ(UI(main->lblTooltip.Caption()), TableText("FR", "tooltip_next"));
    });
}

TEST_F(Wizard, NextAndBackWalkThePagesWithTheirButtons) {
    struct Step {
        controls::Boton* button;
        int16_t page;
        bool backEnabled;
    };
    const Step walk[] = {{&main->cmdSiguiente, 1, true}, {&main->cmdSiguiente, 2, true},
                         {&main->cmdAnterior, 1, true},  {&main->cmdAnterior, 0, false}};
    uitest::RunAsUser([&] {
        for (const Step& s : walk) {
            ClickUntil(*s.button, [&] { return CurrentSection == s.page; });
            EXPECT_EQ(VisiblePages(), Pages{s.page});
            EXPECT_EQ(UI(main->cmdAnterior.Enabled()), s.backEnabled) << "page " << s.page;
            EXPECT_TRUE(UI(main->cmdSiguiente.Enabled() && main->cmdSalir.Enabled())) << "page " << s.page;
        }
        Click(main->cmdAnterior); // disabled on page 0: Click returns once its input is served
        EXPECT_EQ(UI(CurrentSection), 0);
    });
    EXPECT_EQ(main->lblSeccion2.Caption(), TableText(SystemLanguage().code, "section_2"));
    EXPECT_EQ(main->cmdRuta.Text(), TableText(SystemLanguage().code, "button_path"));
}

TEST_F(Wizard, ExitAsksNoLeavesThePageAsItWasYesInterrupts) {
    const std::string code = SystemLanguage().code;
    uitest::RunAsUser([&] {
        GoToPage(2);
        uitest::OnUi([&] { main->txtPath.SetText("D:\\Elsewhere\\"); });
        const std::string section2 = UI(main->lblSeccion2.Caption());
        ExitAndAnswer(false);
        EXPECT_EQ(UI(frmDialog().lblText.Caption()), TableText(code, "close_dialog"));
        EXPECT_EQ(UI(frmDialog().result), IDNO);
        EXPECT_EQ(VisiblePages(), Pages{2});
        EXPECT_EQ(UI(main->txtPath.Text()), "D:\\Elsewhere\\");
        EXPECT_EQ(UI(main->lblSeccion2.Caption()), section2);
        EXPECT_TRUE(UI(main->cmdAnterior.Enabled() && main->cmdSiguiente.Enabled()));
        EXPECT_TRUE(IsWindowEnabled(main->Hwnd()));

        ExitAndAnswer(true); // the same dialog again, hidden between the two questions
        EXPECT_EQ(UI(frmDialog().result), IDYES);
    });
    EXPECT_EQ(VisiblePages(), Pages{8});
    EXPECT_FALSE(main->cmdAnterior.Enabled());
    EXPECT_FALSE(main->cmdSiguiente.Enabled());
    EXPECT_TRUE(main->cmdSalir.Enabled());
    EXPECT_EQ(main->cmdSalir.Text(), TableText(code, "button_finish"));
    EXPECT_EQ(main->lblSeccion8.Caption(), TableText(code, "section_8"));
    EXPECT_EQ(main->lblTooltip.Caption(), TableText(code, "tooltip_finish"));
}

TEST_F(Wizard, FinishOnTheInterruptedPageUnloadsTheThreeWindowsAndEndsTheLoop) {
    int boxes = 0;
    ui::SetMsgBoxHook([&](HWND, const std::string&, const std::string&, UINT) { return ++boxes, IDOK; });
    uitest::RunAsUser([&] {
        ExitAndAnswer(true);
        ASSERT_EQ(UI(CurrentSection), 8);
        for (controls::Boton* disabled : {&main->cmdAnterior, &main->cmdSiguiente}) {
            Click(*disabled); // returns once its input is served
            EXPECT_EQ(UI(CurrentSection), 8);
        }
        Click(main->cmdSalir);
        EXPECT_TRUE(uitest::WaitOnUi([&] { return !main->Loaded(); }));
    });
    EXPECT_FALSE(frmDialog().Loaded());
    EXPECT_FALSE(frmFolders().Loaded());
    MSG quit;
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)); // the program's loop ends
    EXPECT_EQ(quit.wParam, 0u);
    EXPECT_EQ(boxes, 0);
}

} // namespace
