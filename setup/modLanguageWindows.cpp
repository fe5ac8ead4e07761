// The language routines that work on the windows: filling the language list and labelling
// the fixed captions.
#include "modLanguage.h"

#include "windows/frmDialog.h"
#include "windows/frmFolders.h"
#include "windows/frmMain.h"

#include <array>
#include <string>

namespace modLanguage {

namespace {

// The list's names in language order, in the Western code page.
constexpr std::array<const char*, 9> kListNames = {
    "English", "Espa\xF1ol", "Portugu\xEAs", "Italiano", "Fran\xE7" "ais", "Mexicano", "Catalan", "Netherlands", "Hrvatski",
};

} // namespace

void FillLanguageCombo() {
    controls::ImageCombo& list = frmMain().cmbLanguages;
    list.SetImageList(frmMain().ilIdiomas);
    for (size_t i = 0; i < kListNames.size(); ++i)
        list.AddItem(kListNames[i], int16_t(i + 1), int16_t(i + 1));
    list.SetSelectedIndex(std::to_string(LanguageCodeToIndex(modDeclarate::LanguageCode) - 1));
}

void ApplyLanguage() {
    frmMainForm& main = frmMain();
    main.lblTitle.SetCaption(modDeclarate::AppTitle);
    main.lblSeccion0.SetCaption(GetText("section_0"));
    main.lblTooltip.SetCaption(GetText("tooltip_previus"));
    main.cmdSiguiente.SetText(GetText("button_next"));
    main.cmdAnterior.SetText(GetText("button_previus"));
    main.cmdSalir.SetText(GetText("button_close"));
    frmFolders().cmdAceptar.SetText(GetText("button_acept"));
    frmFolders().cmdSalir.SetText(GetText("button_close"));
    frmDialog().cmdAceptar.SetText(GetText("button_yes"));
    frmDialog().cmdSalir.SetText(GetText("button_no"));
}

} // namespace modLanguage
