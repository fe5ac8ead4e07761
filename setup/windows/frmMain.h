// frmMain: the setup program's wizard. One page shows at a time (pages 0 language, 1 welcome,
// 2 installation folder, 5 update, 6 installation, 7 finished, 8 interrupted) above a hint
// line and the Back, Next and Exit buttons. The update and installation steps run inside the
// switch to pages 5 and 6; Finish on page 7 runs the finish step; UnloadAll ends the program.
#pragma once

#include "FormBinding.h"
#include "modDeclarate.h"

#include "controls/Barra.h"
#include "controls/Boton.h"
#include "controls/ImageCombo.h"
#include "controls/Texto.h"
#include "controls/check.h"
#include "ui/Graphics.h"
#include "ui/ImageList.h"

#include <array>
#include <cstdint>

class frmMainForm : public forms::DefinedForm {
  public:
    frmMainForm();
    // Shapes the window, initialises it and shows page 0.
    void Form_Load();

    // Shows page Index: every other page hidden, CurrentSection set, then the buttons' states,
    // the page's texts in the current language, and the page's step (which for page 5 runs
    // the update, the installation and the switch to page 7 before this returns).
    void DibujarSeccion(int16_t Index);

    ui::Label& lblTitle;
    ui::Label& lblTooltip;
    controls::Boton& cmdAnterior;  // Back
    controls::Boton& cmdSiguiente; // Next
    controls::Boton& cmdSalir;     // Exit, Finish on pages 7 and 8
    ui::ImageList& ilIdiomas;      // the flags; picture n belongs to language n
    InetControl& WebTransfer;      // the update step's queries
    // page 0
    ui::Label& lblSeccion0;
    controls::ImageCombo& cmbLanguages;
    // page 1
    ui::Label& lblSeccion1;
    controls::check& chkUpdate;
    ui::Label& lblUpdateCheck;
    // page 2
    ui::Label& lblSeccion2;
    controls::Texto& txtPath; // the installation folder; always ends in "\"
    controls::Boton& cmdRuta;
    // page 5
    ui::Label& lblSeccion5;
    ui::Image& imgUpdate;
    controls::Barra& barUpdate;
    ui::Label& lblUpdateInfo;
    // page 6
    ui::Label& lblSeccion6;
    controls::Barra& barInstall;
    ui::Label& lblInstallInfo;
    // page 7
    ui::Label& lblSeccion7;
    controls::check& Check1; // Start-menu shortcuts
    ui::Label& lblCreate1;
    controls::check& Check2; // desktop shortcuts
    ui::Label& lblCreate2;
    controls::check& Check3; // Quick Launch shortcuts
    ui::Label& lblCreate3;
    controls::check& Check4; // run the application
    ui::Label& lblRun;
    // page 8
    ui::Label& lblSeccion8;

    // The page frame of a page number; null for a number that names no page.
    ui::Frame* frmSeccion(int16_t Index) const;

  private:
    static constexpr std::array<int16_t, 7> kPages = {
        modDeclarate::page::kLanguage,   modDeclarate::page::kWelcome,      modDeclarate::page::kFolder,
        modDeclarate::page::kUpdate,     modDeclarate::page::kInstallation, modDeclarate::page::kFinished,
        modDeclarate::page::kInterrupted};

    void InitForm();
    void ShowPageTexts(int16_t Index);
    void RunPageStep(int16_t Index);
    void cmdSiguiente_Click();
    void cmdAnterior_Click();
    void cmdSalir_Click();
    void Form_CloseRequest();
    void cmdRuta_Click();
    void cmbLanguages_IndexChanged();
    void EnsurePathBackslash();
    void UnloadAll();

    std::array<ui::Frame*, 9> pages_{};
};

// The wizard, loaded at its first mention (its load handler runs then).
frmMainForm& frmMain();
// True once frmMain has been loaded.
bool frmMainLoaded();
