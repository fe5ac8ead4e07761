// frmFolders: the folder chooser. OK writes the chosen folder, "\", the application's name
// and "\" into the wizard's path box; Cancel leaves it. Hidden, never closed, between uses,
// so its tree keeps the folders it had open.
#pragma once

#include "FormBinding.h"

#include "controls/Boton.h"
#include "controls/TreeFolder.h"

class frmFoldersForm : public forms::DefinedForm {
  public:
    frmFoldersForm();
    void Form_Load();

    controls::TreeFolder& TreeFolder1;
    controls::Boton& cmdAceptar; // OK
    controls::Boton& cmdSalir;   // Cancel

  private:
    void cmdAceptar_Click();
    void cmdSalir_Click();
};

// The chooser, loaded (hidden) at its first mention.
frmFoldersForm& frmFolders();
