// How the setup program's windows come to life: each is built from its window definition
// (a WINDOW resource named after it) and binds its controls by name once, so that a control
// missing from the definition, or of another kind, fails at load naming window and control.
// A window is loaded at its first mention, as the platform's forms are, and runs its load
// handler only once its accessor can reach it, because that handler may mention it again.
#pragma once

#include "InetControl.h"
#include "ui/Form.h"
#include "ui/Loader.h"

#include <memory>
#include <string>

namespace forms {

// Base of the three windows: loads the definition before any member binds a control.
class DefinedForm : public ui::Form {
  protected:
    explicit DefinedForm(const char* resource) {
        InetControl::Register(); // the program's own control types, beside the skinned ones
        ui::LoadFormResource(*this, resource);
    }

    template <class T> T& Bind(const std::string& name) { return Get<T>(name); }
};

// The window held in `slot`, loaded and its load handler run at the first call. A window that
// has been unloaded stays as it is: its code may still be running below the caller.
template <class F> F& LoadedForm(std::unique_ptr<F>& slot) {
    if (!slot) {
        slot = std::make_unique<F>();
        slot->Form_Load();
    }
    return *slot;
}

} // namespace forms
