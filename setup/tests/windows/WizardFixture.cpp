#include "WizardFixture.h"

#include "controls/Register.h"
#include "modLanguage.h"
#include "modResources.h"
#include "subMain.h"
#include "ui/App.h"

namespace wizardtest {

void Wizard::SetUp() {
    ui::Init();
    controls::RegisterControls();
    ASSERT_TRUE(modLanguage::InitLanguage());
    ASSERT_TRUE(modResources::LoadConfiguration());
    ui::Form::QuitWhenLastUnloaded(true); // as the program runs
    subMain::ShowMainForm();
    main = &frmMain();
    uitest::FocusWindow(main->Hwnd());
    uitest::PumpUntilIdle();
}

void Wizard::Click(const ui::Window& control) {
    RECT r{};
    GetWindowRect(control.Hwnd(), &r);
    uitest::ClickIn(r);
}

void Wizard::ClickUntil(const ui::Window& control, const std::function<bool()>& done) {
    Click(control);
    EXPECT_TRUE(uitest::WaitOnUi(done)) << "after a click on " << UI(control.Name());
}

std::vector<int16_t> Wizard::VisiblePages() {
    return UI([] {
        std::vector<int16_t> shown;
        for (int16_t page : {0, 1, 2, 5, 6, 7, 8}) {
            ui::Frame* f = frmMain().frmSeccion(page);
            if (f->Visible() && IsWindowVisible(f->Hwnd())) shown.push_back(page);
        }
        return shown;
    }());
}

void Wizard::GoToPage(int16_t page) {
    for (int16_t now = UI(modDeclarate::CurrentSection); now < page; now = UI(modDeclarate::CurrentSection)) {
        const int16_t next = int16_t(now + 1);
        ClickUntil(frmMain().cmdSiguiente, [next] { return modDeclarate::CurrentSection == next; });
    }
}

void Wizard::ExitAndAnswer(bool yes) {
    frmDialogForm& dialog = frmDialog(); // loaded with the wizard: only looked up here
    ClickUntil(frmMain().cmdSalir, [&] { return IsWindowVisible(dialog.Hwnd()) != FALSE; });
    EXPECT_EQ(GetWindow(dialog.Hwnd(), GW_OWNER), UI(frmMain().Hwnd()));
    EXPECT_FALSE(IsWindowEnabled(UI(frmMain().Hwnd()))) << "the question is modal";
    uitest::PumpUntilIdle(); // the question laid out before its buttons are found on the screen
    ClickUntil(yes ? dialog.cmdAceptar : dialog.cmdSalir, [&] { return !IsWindowVisible(dialog.Hwnd()); });
}

std::string TableText(const std::string& code, const std::string& key) {
    const std::string table = ui::ReadTextResource(code, "LANGUAGES");
    const std::string start = key + "=";
    for (size_t at = 0; at < table.size();) {
        const size_t end = table.find("\r\n", at);
        const std::string line = table.substr(at, end - at);
        at = end == std::string::npos ? table.size() : end + 2;
        if (line.compare(0, start.size(), start) != 0) continue;
        std::string text = line.substr(start.size());
        for (size_t p; (p = text.find("[name]")) != std::string::npos;)
            text.replace(p, 6, "Horvane Lite EU");
        for (size_t p; (p = text.find("[line]")) != std::string::npos;)
            text.replace(p, 6, "\r\n");
        return text;
    }
    ADD_FAILURE() << "no key " << key << " in table " << code;
    return {};
}

} // namespace wizardtest
