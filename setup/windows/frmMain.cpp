#include "frmMain.h"

#include "frmDialog.h"
#include "frmFolders.h"
#include "modDeclarate.h"
#include "modFinalizacion.h"
#include "modInstalacion.h"
#include "modLanguage.h"
#include "modShapedForm.h"
#include "modSystem.h"
#include "modUpdate.h"

#include <windows.h>

using modDeclarate::CurrentSection;
namespace page = modDeclarate::page;
using modLanguage::GetText;

namespace {

enum class Toggle { Off, On, Unchanged };

void Apply(controls::Boton& button, Toggle t) {
    if (t != Toggle::Unchanged) button.SetEnabled(t == Toggle::On);
}

struct LabelText {
    ui::Label& label;
    const char* key;
};

void WriteTexts(std::initializer_list<LabelText> texts) {
    for (const LabelText& t : texts)
        t.label.SetCaption(GetText(t.key));
}

constexpr int kPageLeft = 120, kPageTop = 720;

} // namespace

frmMainForm::frmMainForm()
    : DefinedForm("frmMain"), lblTitle(Bind<ui::Label>("lblTitle")), lblTooltip(Bind<ui::Label>("lblTooltip")),
      cmdAnterior(Bind<controls::Boton>("cmdAnterior")), cmdSiguiente(Bind<controls::Boton>("cmdSiguiente")),
      cmdSalir(Bind<controls::Boton>("cmdSalir")), ilIdiomas(Bind<ui::ImageList>("ilIdiomas")),
      WebTransfer(Bind<InetControl>("WebTransfer")),
      lblSeccion0(Bind<ui::Label>("lblSeccion0")), cmbLanguages(Bind<controls::ImageCombo>("cmbLanguages")),
      lblSeccion1(Bind<ui::Label>("lblSeccion1")), chkUpdate(Bind<controls::check>("chkUpdate")),
      lblUpdateCheck(Bind<ui::Label>("lblUpdateCheck")), lblSeccion2(Bind<ui::Label>("lblSeccion2")),
      txtPath(Bind<controls::Texto>("txtPath")), cmdRuta(Bind<controls::Boton>("cmdRuta")),
      lblSeccion5(Bind<ui::Label>("lblSeccion5")), imgUpdate(Bind<ui::Image>("imgUpdate")),
      barUpdate(Bind<controls::Barra>("barUpdate")), lblUpdateInfo(Bind<ui::Label>("lblUpdateInfo")),
      lblSeccion6(Bind<ui::Label>("lblSeccion6")), barInstall(Bind<controls::Barra>("barInstall")),
      lblInstallInfo(Bind<ui::Label>("lblInstallInfo")), lblSeccion7(Bind<ui::Label>("lblSeccion7")),
      Check1(Bind<controls::check>("Check1")), lblCreate1(Bind<ui::Label>("lblCreate1")),
      Check2(Bind<controls::check>("Check2")), lblCreate2(Bind<ui::Label>("lblCreate2")),
      Check3(Bind<controls::check>("Check3")), lblCreate3(Bind<ui::Label>("lblCreate3")),
      Check4(Bind<controls::check>("Check4")), lblRun(Bind<ui::Label>("lblRun")),
      lblSeccion8(Bind<ui::Label>("lblSeccion8")) {
    for (int16_t page : kPages)
        pages_[size_t(page)] = &Bind<ui::Frame>("frmSeccion(" + std::to_string(page) + ")");
    cmdSiguiente.Click = [this] { cmdSiguiente_Click(); };
    cmdAnterior.Click = [this] { cmdAnterior_Click(); };
    cmdSalir.Click = [this] { cmdSalir_Click(); };
    cmdRuta.Click = [this] { cmdRuta_Click(); };
    cmbLanguages.IndexChanged = [this] { cmbLanguages_IndexChanged(); };
    // The press on Next takes the focus out of the box, so the rule has run before the
    // installation reads the folder.
    txtPath.LostFocus = [this] { EnsurePathBackslash(); };
    MouseDown = [this](int, int, int, int) { modShapedForm::DragForm(*this); };
    CloseRequest = [this] { Form_CloseRequest(); };
}

ui::Frame* frmMainForm::frmSeccion(int16_t Index) const {
    return Index >= 0 && size_t(Index) < pages_.size() ? pages_[size_t(Index)] : nullptr;
}

void frmMainForm::Form_Load() {
    modShapedForm::ShapeForm(*this);
    InitForm();
    DibujarSeccion(page::kLanguage);
}

// The language list's first selection labels all three windows, so both dialogs exist by
// then (ApplyLanguage loads them); they are mentioned again here as the order has it.
void frmMainForm::InitForm() {
    for (int16_t page : kPages)
        frmSeccion(page)->Move(kPageLeft, kPageTop, frmSeccion(page)->Width(), frmSeccion(page)->Height());
    modLanguage::FillLanguageCombo();
    frmFolders();
    txtPath.SetText(modSystem::ProgramFilesDirectory() + modDeclarate::SetupConfig.AppName + "\\");
    frmDialog();
}

void frmMainForm::DibujarSeccion(int16_t Index) {
    for (int16_t page : kPages)
        frmSeccion(page)->SetVisible(false);
    if (ui::Frame* shown = frmSeccion(Index)) shown->SetVisible(true);
    CurrentSection = Index;
    ShowPageTexts(Index);
    RunPageStep(Index);
}

// Each page's buttons first, then its texts, each fetched now in the current language.
void frmMainForm::ShowPageTexts(int16_t Index) {
    switch (Index) {
    case page::kLanguage:
        Apply(cmdAnterior, Toggle::Off), Apply(cmdSiguiente, Toggle::On);
        WriteTexts({{lblTooltip, "tooltip_next"}, {lblSeccion0, "section_0"}});
        break;
    case page::kWelcome:
        Apply(cmdAnterior, Toggle::On), Apply(cmdSiguiente, Toggle::On);
        WriteTexts({{lblTooltip, "tooltip_next"}, {lblSeccion1, "section_1"}, {lblUpdateCheck, "update_check"}});
        break;
    case page::kFolder:
        Apply(cmdAnterior, Toggle::On), Apply(cmdSiguiente, Toggle::On);
        WriteTexts({{lblTooltip, "tooltip_next"}, {lblSeccion2, "section_2"}});
        cmdRuta.SetText(GetText("button_path"));
        break;
    case page::kUpdate:
        Apply(cmdAnterior, Toggle::Off), Apply(cmdSiguiente, Toggle::Off), Apply(cmdSalir, Toggle::Off);
        break;
    case page::kInstallation:
        Apply(cmdAnterior, Toggle::Off), Apply(cmdSiguiente, Toggle::Off), Apply(cmdSalir, Toggle::Off);
        WriteTexts({{lblSeccion6, "section_6"}});
        break;
    case page::kFinished:
        Apply(cmdAnterior, Toggle::Off), Apply(cmdSiguiente, Toggle::Off), Apply(cmdSalir, Toggle::On);
        WriteTexts({{lblSeccion7, "section_7"},
                    {lblTooltip, "tooltip_finish"},
                    {lblCreate1, "create_programs_link"},
                    {lblCreate2, "create_desktop_link"},
                    {lblCreate3, "create_quick_link"},
                    {lblRun, "run_application"}});
        cmdSalir.SetText(GetText("button_finish"));
        break;
    case page::kInterrupted:
        Apply(cmdAnterior, Toggle::Off), Apply(cmdSiguiente, Toggle::Off), Apply(cmdSalir, Toggle::On);
        cmdSalir.SetText(GetText("button_finish"));
        WriteTexts({{lblSeccion8, "section_8"}, {lblTooltip, "tooltip_finish"}});
        break;
    default: // no caller passes a number that names no page
        break;
    }
}

// Page 5's step ends by showing page 6, whose step ends by showing page 7.
void frmMainForm::RunPageStep(int16_t Index) {
    if (Index == page::kUpdate) modUpdate::CheckForUpdates();
    if (Index == page::kInstallation) modInstalacion::RunInstallation();
}

void frmMainForm::cmdSiguiente_Click() {
    switch (CurrentSection) {
    case page::kLanguage:
        DibujarSeccion(page::kWelcome);
        break;
    case page::kWelcome:
        DibujarSeccion(page::kFolder);
        break;
    case page::kFolder:
        DibujarSeccion(page::kUpdate);
        break;
    default: break;
    }
}

void frmMainForm::cmdAnterior_Click() {
    if (CurrentSection != page::kLanguage) DibujarSeccion(int16_t(CurrentSection - 1));
}

void frmMainForm::cmdSalir_Click() {
    if (CurrentSection == page::kFinished) modFinalizacion::CreateShortcutsAndRun();
    if (CurrentSection < page::kUpdate) {
        frmDialog().lblText.SetCaption(GetText("close_dialog"));
        frmDialog().ShowModal(this);
        if (frmDialog().result == IDYES) DibujarSeccion(page::kInterrupted);
        return;
    }
    UnloadAll();
}

// Closing from the platform (Alt+F4, the taskbar's Close) is a press on Exit: the question on
// the first pages, Finish on the last ones. Where no press could reach Exit (disabled on the
// update and installation pages, or the window disabled under a modal dialog) it does nothing,
// as hiding would leave a program running without any window.
void frmMainForm::Form_CloseRequest() {
    if (cmdSalir.Enabled() && IsWindowEnabled(Hwnd())) cmdSalir_Click();
}

void frmMainForm::cmdRuta_Click() {
    frmFolders().TreeFolder1.Path(txtPath.Text());
    frmFolders().ShowModal(this);
}

void frmMainForm::cmbLanguages_IndexChanged() {
    modLanguage::SetLanguage(int16_t(controls::ToInt16(cmbLanguages.SelectedIndex()) + 1));
    modLanguage::ApplyLanguage();
}

void frmMainForm::EnsurePathBackslash() {
    const std::string path = txtPath.Text();
    if (path.empty() || path.back() != '\\') txtPath.SetText(path + "\\");
}

void frmMainForm::UnloadAll() {
    frmDialog().Unload();
    frmFolders().Unload();
    Unload();
}

namespace {
std::unique_ptr<frmMainForm> mainWindow;
}

frmMainForm& frmMain() {
    return forms::LoadedForm(mainWindow);
}

bool frmMainLoaded() {
    return mainWindow != nullptr;
}
