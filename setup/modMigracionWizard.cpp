// The migration into the installation folder that frmMain's path box holds.
#include "modMigracion.h"
#include "windows/frmMain.h"

namespace modMigracion {

void MigratePreviousProduct() {
    MigratePreviousProductInto(frmMain().txtPath.Text());
}

} // namespace modMigracion
