#include "frmDialog.h"

#include "modShapedForm.h"

#include <windows.h>

frmDialogForm::frmDialogForm()
    : DefinedForm("frmDialog"), lblText(Bind<ui::Label>("lblText")), cmdAceptar(Bind<controls::Boton>("cmdAceptar")),
      cmdSalir(Bind<controls::Boton>("cmdSalir")) {
    cmdAceptar.Click = [this] { cmdAceptar_Click(); };
    cmdSalir.Click = [this] { cmdSalir_Click(); };
    MouseDown = [this](int, int, int, int) { modShapedForm::DragForm(*this); };
}

void frmDialogForm::Form_Load() {
    modShapedForm::ShapeForm(*this);
}

void frmDialogForm::cmdAceptar_Click() {
    result = IDYES;
    Hide();
}

void frmDialogForm::cmdSalir_Click() {
    result = IDNO;
    Hide();
}

frmDialogForm& frmDialog() {
    static std::unique_ptr<frmDialogForm> window;
    return forms::LoadedForm(window);
}
