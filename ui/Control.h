// The base of everything placed on a window: a name, a place and size in twips, visibility
// and enabled state, and the container that holds it.
#pragma once

#include "Gdi.h"
#include "PropertyBag.h"

#include <string>

namespace ui {

class Container;

struct RectTw {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const RectTw&) const = default;
};

// The pixel rectangle of a twips rectangle.
RECT ToPixels(const RectTw& r);

class Control {
  public:
    explicit Control(Container* parent) : parent_(parent) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Container* Parent() const { return parent_; }

    const RectTw& Bounds() const { return rect_; }
    int Left() const { return rect_.left; }
    int Top() const { return rect_.top; }
    int Width() const { return rect_.width; }
    int Height() const { return rect_.height; }
    virtual void Move(int left, int top, int width, int height);
    void SetLeft(int v) { Move(v, rect_.top, rect_.width, rect_.height); }
    void SetTop(int v) { Move(rect_.left, v, rect_.width, rect_.height); }
    void SetWidth(int v) { Move(rect_.left, rect_.top, v, rect_.height); }
    void SetHeight(int v) { Move(rect_.left, rect_.top, rect_.width, v); }

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    virtual bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool v);

    // Takes the settings of a window definition (ui/Loader.h). Each class reads the keys it
    // knows; keys left unread are reported by the loader as unknown properties.
    virtual void ReadDefinition(const PropertyBag& bag);

    // Called on the control that lost the keyboard focus and on each of its containers.
    virtual void FocusMovedTo(HWND) {}

  protected:
    // The part of the parent to redraw after a change of a windowless control.
    void InvalidateInParent(const RectTw& r) const;

    RectTw rect_;
    bool visible_ = true;
    bool enabled_ = true;

  private:
    Container* parent_;
    std::string name_;
};

} // namespace ui
