// Top-level windows (Form) and the plain container used for pages (Frame).
#pragma once

#include "Window.h"

#include <functional>

namespace ui {

// A borderless top-level window with a background picture and colour.
class Form : public Container {
  public:
    Form();

    std::function<void()> Load; // raised once the window's definition has been loaded
    std::function<void(int button, int shift, int x, int y)> MouseDown; // on the form itself, twips

    std::string Caption() const;
    void SetCaption(const std::string& s);

    void Show();                 // modeless
    void ShowModal(Form* owner); // returns when the form is hidden or unloaded
    void Hide();
    void Unload(); // destroys the window and every control on it
    bool Loaded() const { return Hwnd() != nullptr; }

    void ReadDefinition(const PropertyBag& bag) override;

  protected:
    void OnMouseDown(int button, int shift, int x, int y) override;
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

  private:
    HWND lastFocus_ = nullptr; // the control that had the focus when the form was deactivated
};

// A child container with a background colour: a wizard page.
class Frame : public Container {
  public:
    explicit Frame(Container& parent);
    void ReadDefinition(const PropertyBag& bag) override;
};

} // namespace ui
