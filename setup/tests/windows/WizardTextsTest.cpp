// Every text of the three windows comes from the language table once a window is visible, and
// pictures of each page and dialog for a person to look at.
#include "WizardFixture.h"

#include <cstdlib>

using namespace wizardtest;

namespace {

std::string Code() {
    const char* expected = std::getenv("QV_EXPECT_LANGUAGE");
    return expected && std::string(expected) == "es" ? "ES" : "EN";
}

// From the user's thread.
void ExpectTexts(std::initializer_list<std::pair<const ui::Label*, const char*>> labels) {
    for (const auto& [label, key] : labels) {
        const std::string caption = UI(label->Caption());
        EXPECT_EQ(caption, TableText(Code(), key)) << label->Name();
        EXPECT_FALSE(caption.empty()) << label->Name();
    }
}

void Picture(const std::string& what) {
    uitest::PaintAndPumpUntilIdle();
    uitest::SavePng("wizard_" + Code() + "_" + what + ".png");
}

TEST_F(Wizard, EveryShownTextComesFromTheLanguageTable) {
    frmMainForm& m = *main;
    EXPECT_EQ(m.lblTitle.Caption(), modDeclarate::SetupConfig.Titles[Code() == "ES" ? 2 : 1]);
    uitest::RunAsUser([&] {
        ExpectTexts({{&m.lblSeccion0, "section_0"}, {&m.lblTooltip, "tooltip_next"}});
        Picture("page0");

        GoToPage(1);
        ExpectTexts({{&m.lblSeccion1, "section_1"}, {&m.lblUpdateCheck, "update_check"}, {&m.lblTooltip, "tooltip_next"}});
        Picture("page1");

        GoToPage(2);
        ExpectTexts({{&m.lblSeccion2, "section_2"}, {&m.lblTooltip, "tooltip_next"}});
        EXPECT_EQ(UI(m.cmdRuta.Text()), TableText(Code(), "button_path"));
        Picture("page2");

        ClickUntil(m.cmdRuta, [] { return IsWindowVisible(frmFolders().Hwnd()) != FALSE; });
        EXPECT_EQ(UI(frmFolders().cmdAceptar.Text()), TableText(Code(), "button_acept"));
        EXPECT_EQ(UI(frmFolders().cmdSalir.Text()), TableText(Code(), "button_close"));
        Picture("folders");
        ClickUntil(frmFolders().cmdSalir, [] { return !IsWindowVisible(frmFolders().Hwnd()); });

        ClickUntil(m.cmdSalir, [] { return IsWindowVisible(frmDialog().Hwnd()) != FALSE; });
        ExpectTexts({{&frmDialog().lblText, "close_dialog"}});
        EXPECT_EQ(UI(frmDialog().cmdAceptar.Text()), TableText(Code(), "button_yes"));
        EXPECT_EQ(UI(frmDialog().cmdSalir.Text()), TableText(Code(), "button_no"));
        Picture("dialog");
        ClickUntil(frmDialog().cmdAceptar, [] { return modDeclarate::CurrentSection == 8; });
        ExpectTexts({{&m.lblSeccion8, "section_8"}, {&m.lblTooltip, "tooltip_finish"}});
        EXPECT_EQ(UI(m.cmdSalir.Text()), TableText(Code(), "button_finish"));
        Picture("page8");
    });

    // The finished page is reached through the installation; its texts are the switch's own.
    m.DibujarSeccion(7);
    uitest::RunAsUser([&] {
        ExpectTexts({{&m.lblSeccion7, "section_7"},
                     {&m.lblTooltip, "tooltip_finish"},
                     {&m.lblCreate1, "create_programs_link"},
                     {&m.lblCreate2, "create_desktop_link"},
                     {&m.lblCreate3, "create_quick_link"},
                     {&m.lblRun, "run_application"}});
        Picture("page7");
    });
    for (controls::check* box : {&m.Check1, &m.Check2, &m.Check3, &m.Check4})
        EXPECT_TRUE(box->Checked()) << box->Name();
}

} // namespace
