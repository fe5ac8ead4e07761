// The finish step's routines that read the wizard: the installation folder is frmMain's path
// box, the options its four check boxes as they stand when Finish is pressed.
#include "modFinalizacion.h"
#include "windows/frmMain.h"

namespace modFinalizacion {

void CreateShortcutsAndRun() {
    frmMainForm& m = frmMain();
    CreateShortcutsAndRunIn(m.txtPath.Text(),
                            {m.Check1.Checked(), m.Check2.Checked(), m.Check3.Checked(), m.Check4.Checked()});
}

void AddShortcut(const std::string& Target, const std::string& Folder, const std::string& LinkName) {
    AddShortcutIn(frmMain().txtPath.Text(), Target, Folder, LinkName);
}

} // namespace modFinalizacion
