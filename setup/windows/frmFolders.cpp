#include "frmFolders.h"

#include "frmMain.h"
#include "modDeclarate.h"
#include "modShapedForm.h"

frmFoldersForm::frmFoldersForm()
    : DefinedForm("frmFolders"), TreeFolder1(Bind<controls::TreeFolder>("TreeFolder1")),
      cmdAceptar(Bind<controls::Boton>("cmdAceptar")), cmdSalir(Bind<controls::Boton>("cmdSalir")) {
    cmdAceptar.Click = [this] { cmdAceptar_Click(); };
    cmdSalir.Click = [this] { cmdSalir_Click(); };
    MouseDown = [this](int, int, int, int) { modShapedForm::DragForm(*this); };
}

void frmFoldersForm::Form_Load() {
    modShapedForm::ShapeForm(*this);
}

// The path as the tree reports it, whatever it ends in: no check that it exists.
void frmFoldersForm::cmdAceptar_Click() {
    const std::string path = TreeFolder1.Path();
    frmMain().txtPath.SetText(path + "\\" + modDeclarate::SetupConfig.AppName + "\\");
    Hide();
}

void frmFoldersForm::cmdSalir_Click() {
    Hide();
}

frmFoldersForm& frmFolders() {
    static std::unique_ptr<frmFoldersForm> window;
    return forms::LoadedForm(window);
}
