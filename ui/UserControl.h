// The base of the skinned controls: a child window that holds its own constituents, keeps
// its settings in a PropertyBag and announces property changes.
#pragma once

#include "Window.h"

#include <functional>
#include <string>

namespace ui {

class UserControl : public Container {
  public:
    explicit UserControl(Container& parent);

    // Loading and saving of the control's persisted settings (the hosting window's definition).
    virtual void ReadProperties(const PropertyBag&) {}
    virtual void WriteProperties(PropertyBag&) const {}

    // Observes every announcement of a property change. It has no effect on the program;
    // tests use it to see the announcements and their order.
    std::function<void(const std::string& name)> PropertyChangedHook;
    // Raised when the keyboard focus has moved from the control (or a window inside it) to a
    // window outside it, as the hosting window's LostFocus of any control.
    std::function<void()> LostFocus;

    bool ExposesChildren() const override { return false; }
    // Takes the extender's "Visible", then hands the rest to ReadProperties.
    void ReadDefinition(const PropertyBag& bag) override;
    void FocusMovedTo(HWND newFocus) override;

  protected:
    void PropertyChanged(const std::string& name) const;
    // The focus has come to the control's own window.
    virtual void OnGotFocus() {}
    // The focus has moved to a window outside the control.
    virtual void OnExitFocus() {}

    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
};

} // namespace ui
