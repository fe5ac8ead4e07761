#include "Control.h"
#include "Window.h"

namespace ui {

RECT ToPixels(const RectTw& r) {
    const int x = TwipsToPx(r.left), y = TwipsToPx(r.top);
    return {x, y, x + TwipsToPx(r.width), y + TwipsToPx(r.height)};
}

void Control::Move(int left, int top, int width, int height) {
    rect_ = {left, top, width, height};
}

void Control::SetVisible(bool v) {
    visible_ = v;
}

void Control::SetEnabled(bool v) {
    enabled_ = v;
}

void Control::ReadDefinition(const PropertyBag& bag) {
    SetVisible(bag.ReadBool("Visible", true));
    SetEnabled(bag.ReadBool("Enabled", true));
}

void Control::InvalidateInParent(const RectTw& r) const {
    if (parent_) parent_->InvalidatePx(ToPixels(r));
}

} // namespace ui
