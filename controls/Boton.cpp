#include "Boton.h"
#include "Skin.h"

namespace controls {

namespace {
ui::Image& SkinImage(ui::Container& c, const char* name, const char* picture, int left,
                     bool stretch = false) {
    auto& img = c.Add<ui::Image>(name);
    img.Move(left, 0, 0, Boton::kHeight);
    img.SetStretch(stretch);
    img.SetPicture(Skin(picture));
    return img;
}

ui::Label& TransparentLabel(ui::Container& c, const char* name) {
    auto& l = c.Add<ui::Label>(name);
    l.SetOpaque(false);
    return l;
}
} // namespace

// Parts from the bottom of the drawing order to the top; the overlay takes the clicks.
Boton::Boton(ui::Container& parent)
    : UserControl(parent), Image1(SkinImage(*this, "Image1", "BOTON_LEFT", 0)),
      Image2(SkinImage(*this, "Image2", "BOTON_MIDDLE", 120, true)),
      Image3(SkinImage(*this, "Image3", "BOTON_RIGHT", 0)), lblTexto(TransparentLabel(*this, "lblTexto")),
      Imagen(Add<ui::Image>("Imagen")), lblAccion(TransparentLabel(*this, "lblAccion")) {
    SetSeeThrough(true); // the skin's rounded corners show the window behind
    lblTexto.Move(520, 90, 0, 210);
    lblTexto.SetForeColor(0);
    lblTexto.SetCaption("Texto");
    Imagen.Move(160, 60, 270, 270);
    lblAccion.Move(0, 0, 0, kHeight);
    lblAccion.SetHandPointer(true);
    lblAccion.Click = [this] {
        if (Click) Click();
    };
}

std::string Boton::Text() const {
    return lblTexto.Caption();
}

void Boton::SetText(const std::string& NewText) {
    lblTexto.SetCaption(NewText);
    PropertyChanged("Text");
}

void Boton::SetEnabled(bool NewEnabled) {
    m_Enabled = NewEnabled;
    PropertyChanged("Enabled");
    UpdateAppearance();
}

void Boton::SetIconEnabled(const ui::Picture& NewPicture) {
    m_IconEnabled = NewPicture;
    PropertyChanged("IconEnabled");
    UpdateAppearance();
}

void Boton::SetIconDisabled(const ui::Picture& NewPicture) {
    m_IconDisabled = NewPicture;
    PropertyChanged("IconDisabled");
    UpdateAppearance();
}

// A disabled overlay takes no clicks, so a disabled button raises no Click.
void Boton::UpdateAppearance() {
    lblAccion.SetEnabled(m_Enabled);
    lblTexto.SetForeColor(m_Enabled ? 0 : kDisabledText);
    Imagen.SetPicture(m_Enabled ? m_IconEnabled : m_IconDisabled);
}

void Boton::OnResize() {
    if (Height() != kHeight) SetHeight(kHeight); // runs this layout once more, to the same result
    const int w = Width();
    Image3.SetLeft(w - Image3.Width());
    Image2.SetWidth(Image3.Left() - Image2.Left());
    lblTexto.SetWidth(w - lblTexto.Left());
    lblAccion.SetWidth(w);
}

// The icons always go through their properties, so that the caption colour, the icon and the
// overlay match Enabled as soon as the window is loaded.
void Boton::ReadProperties(const ui::PropertyBag& bag) {
    lblTexto.SetCaption(bag.ReadString("Text", "Texto"));
    m_Enabled = bag.ReadBool("Enabled", true);
    SetIconEnabled(bag.ReadPicture("IconEnabled"));
    SetIconDisabled(bag.ReadPicture("IconDisabled"));
}

void Boton::WriteProperties(ui::PropertyBag& bag) const {
    bag.WriteString("Text", lblTexto.Caption(), "Texto");
    bag.WriteBool("Enabled", m_Enabled, true);
    bag.WritePicture("IconEnabled", m_IconEnabled);
    bag.WritePicture("IconDisabled", m_IconDisabled);
}

} // namespace controls
