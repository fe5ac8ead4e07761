/*
 * Assembles the bar from four skin images and moves the block on each timer tick. Resizing pins
 * the right cap to the edge and stretches the centre between the caps.
 */
#include "Barra.h"
#include "Skin.h"

namespace controls {

namespace {
ui::Image& Part(ui::Container& c, const char* name, const char* skin, int left, int top) {
    auto& img = c.Add<ui::Image>(name);
    img.Move(left, top, 0, 0);
    img.SetPicture(Skin(skin));
    img.SetHandPointer(true); // although the bar reacts to no click
    return img;
}
} // namespace

Barra::Barra(ui::Container& parent)
    : UserControl(parent), Center(Part(*this, "Center", "BARRA_CENTER", 95, 0)),
      Right(Part(*this, "Right", "BARRA_RIGHT", 0, 0)), Left(Part(*this, "Left", "BARRA_LEFT", 0, 0)),
      Bar(Part(*this, "Bar", "BARRA_BLOCK", kStartLeft, 60)), Timer(*this, kIntervalMs) {
    SetSeeThrough(true); // the track's rounded ends show the window behind
    Center.SetStretch(true);
    Center.Move(95, 0, 0, kHeight);
    Timer.Tick = [this] { Step(); };
}

void Barra::Start(bool value) {
    Timer.SetEnabled(value);
}

void Barra::Step() {
    const float limit = static_cast<float>(Width() - Bar.Width() - kStartLeft);
    // With a width of 2000 and a block of 500 the limit is 1435: the block goes from 1365 to 1465,
    // then back to 65.
    Bar.SetLeft(limit > static_cast<float>(Bar.Left()) ? Bar.Left() + kStep : kStartLeft);
}

void Barra::OnResize() {
    const int w = Width();
    Right.SetLeft(w - Right.Width());
    Center.SetWidth(w - Center.Left() - Right.Width());
    if (Height() != kHeight) SetHeight(kHeight);
}

} // namespace controls
