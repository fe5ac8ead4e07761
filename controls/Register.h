// Makes the six skinned controls known to the window-definition loader (ui/Loader.h) under
// their type names: Boton, ImageCombo, Barra, Texto, check, TreeFolder.
#pragma once

namespace controls {

void RegisterControls();

} // namespace controls
