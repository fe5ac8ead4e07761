// frmDialog: the wizard's yes/no question. Hidden, never closed, between questions; the
// asker reads `result` after the modal show.
#pragma once

#include "FormBinding.h"

#include "controls/Boton.h"
#include "ui/Graphics.h"

#include <cstdint>

class frmDialogForm : public forms::DefinedForm {
  public:
    frmDialogForm();
    void Form_Load();

    ui::Label& lblText;
    controls::Boton& cmdAceptar; // Yes
    controls::Boton& cmdSalir;   // No

    // 6 after Yes, 7 after No, 0 before the first answer; never reset, so a window closed
    // without an answer leaves the last one.
    int32_t result = 0;

  private:
    void cmdAceptar_Click();
    void cmdSalir_Click();
};

// The dialog, loaded (hidden) at its first mention.
frmDialogForm& frmDialog();
