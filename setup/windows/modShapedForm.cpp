#include "modShapedForm.h"

#include "ui/App.h"
#include "ui/Region.h"

namespace modShapedForm {

HRGN GetPictureRegion(const ui::Picture& picture) {
    return ui::RegionWithout(picture.Bitmap(), ui::kMagenta);
}

void ShapeForm(ui::Form& Frm) {
    const ui::Picture& picture = Frm.GetPicture();
    Frm.SetRegion(GetPictureRegion(picture));
    const SIZE size = picture.SizePx();
    Frm.SetHeight(ui::PxToTwips(size.cy));
    Frm.SetWidth(ui::PxToTwips(size.cx));
}

void DragForm(ui::Form& Frm) {
    Frm.DragMove();
    ui::DoEvents();
}

} // namespace modShapedForm
