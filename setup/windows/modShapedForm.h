// Window shaping and dragging for the setup program's borderless windows: each takes the
// outline of its background picture, magenta (255, 0, 255) cut away, and moves when the
// user drags its own surface.
#pragma once

#include "ui/Form.h"
#include "ui/Picture.h"

#include <windows.h>

namespace modShapedForm {

// Gives the window the outline of its picture and the picture's size. Without a region
// (no drawing context) the window keeps its whole rectangle.
void ShapeForm(ui::Form& Frm);

// The picture's region less every run of magenta pixels; null when no drawing context could
// be made. The caller owns the region.
HRGN GetPictureRegion(const ui::Picture& picture);

// The windows' Form_MouseDown: moves the window with the mouse until the button is released,
// then yields once to the message loop.
void DragForm(ui::Form& Frm);

} // namespace modShapedForm
