#include "Register.h"
#include "Barra.h"
#include "Boton.h"
#include "ImageCombo.h"
#include "Texto.h"
#include "TreeFolder.h"
#include "check.h"

#include "ui/Loader.h"

namespace controls {

namespace {
template <class T> void Register(const char* type) {
    ui::RegisterControlType(type, [](ui::Container& parent) { return std::make_unique<T>(parent); });
}
} // namespace

void RegisterControls() {
    Register<Boton>("Boton");
    Register<ImageCombo>("ImageCombo");
    Register<Barra>("Barra");
    Register<Texto>("Texto");
    Register<check>("check");
    Register<TreeFolder>("TreeFolder");
}

} // namespace controls
