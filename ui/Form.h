// Top-level windows (Form) and the plain container used for pages (Frame).
#pragma once

#include "Window.h"

#include <functional>

namespace ui {

// A borderless top-level window with a background picture and colour.
//
// Definition keys (ui/Loader.h): Caption, BackColor, Picture, Icon (the name of an icon
// resource), ShowInTaskbar, StartUpPosition (0 where the definition puts it, 1 centred on its
// owner, 2 centred on the screen; applied at the first show).
class Form : public Container {
  public:
    enum class StartUp { Manual = 0, CenterOwner = 1, CenterScreen = 2 };

    Form();

    std::function<void()> Load; // raised once the window's definition has been loaded
    std::function<void(int button, int shift, int x, int y)> MouseDown; // on the form itself, twips
    // Raised when the platform asks the window to close (Alt+F4, the taskbar's Close). Unset,
    // the window hides and the program decides when to unload it.
    std::function<void()> CloseRequest;

    std::string Caption() const;
    void SetCaption(const std::string& s);

    void Show(); // modeless
    // Shows the form owned by `owner` (which is disabled meanwhile) and serves the message loop
    // until the form is hidden or unloaded. A WM_QUIT met meanwhile is posted again, so that it
    // ends the outer loop too. The form stays loaded and can be shown again.
    void ShowModal(Form* owner);
    void Hide();
    // Destroys the window and the windows of its controls. The control objects stay (inert)
    // until the form object goes, so that an event handler may unload its own window.
    void Unload();
    bool Loaded() const { return Hwnd() != nullptr; }

    // The window shows itself and takes the mouse only inside `region`, in its pixel coordinates;
    // the window owns the region from now on. Null gives it back its whole rectangle.
    void SetRegion(HRGN region);
    // Moves the window with the mouse while the left button is held, as a press on a caption
    // would; returns when the move ends.
    void DragMove();

    // The pointer over the form: kDefaultPointer, or kHourglass while it is busy.
    static constexpr int kDefaultPointer = 0, kHourglass = 11;
    void SetMousePointer(int pointer);
    int MousePointer() const { return pointer_; }

    // Once set, the window of the last loaded form going ends the message loop (WM_QUIT 0).
    static void QuitWhenLastUnloaded(bool quit);

    void ReadDefinition(const PropertyBag& bag) override;

  protected:
    void OnMouseDown(int button, int shift, int x, int y) override;
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

  private:
    void PlaceAtFirstShow(HWND owner);
    void SetIconResource(const std::string& name);

    HWND lastFocus_ = nullptr; // the control that had the focus when the form was deactivated
    StartUp startUp_ = StartUp::Manual;
    bool shownOnce_ = false;
    int pointer_ = kDefaultPointer;
};

// A child container with a background colour: a wizard page.
class Frame : public Container {
  public:
    explicit Frame(Container& parent);
    void ReadDefinition(const PropertyBag& bag) override;
};

} // namespace ui
