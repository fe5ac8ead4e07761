#include "check.h"
#include "Skin.h"

namespace controls {

namespace {
ui::Image& Picture(ui::Container& c, const char* name, int left, int top, const char* skin) {
    auto& img = c.Add<ui::Image>(name);
    img.Move(left, top, check::kSize, check::kSize);
    if (skin) img.SetPicture(Skin(skin));
    return img;
}
} // namespace

check::check(ui::Container& parent)
    : UserControl(parent), checkImage(Picture(*this, "check", 0, 0, nullptr)),
      PicOn(Picture(*this, "PicOn", 0, 240, "CHECK_ON")),
      PicOff(Picture(*this, "PicOff", 240, 240, "CHECK_OFF")) {
    SetBackColor(kBackColor);
    checkImage.SetPicture(PicOff.GetPicture());
    checkImage.SetHandPointer(true);
    checkImage.Click = [this] {
        if (Click) Click();
        SetChecked(!m_Checked); // the value as the handler left it
    };
}

void check::SetChecked(bool NewCheck) {
    m_Checked = NewCheck;
    PropertyChanged("Checked");
    RefreshImage();
}

void check::RefreshImage() {
    checkImage.SetPicture(m_Checked ? PicOn.GetPicture() : PicOff.GetPicture());
}

void check::OnResize() {
    if (Width() != kSize || Height() != kSize) Move(Left(), Top(), kSize, kSize);
}

void check::ReadProperties(const ui::PropertyBag& bag) {
    m_Checked = bag.ReadBool("Checked", false);
    RefreshImage();
}

void check::WriteProperties(ui::PropertyBag& bag) const {
    bag.WriteBool("Checked", m_Checked, false);
}

} // namespace controls
