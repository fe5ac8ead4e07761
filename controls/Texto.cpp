#include "Texto.h"

namespace controls {

Texto::Texto(ui::Container& parent)
    : UserControl(parent), Borde(Add<ui::Shape>("Borde")), tbTexto(Add<ui::TextBox>("tbTexto", false)) {
    UserControl::SetBackColor(kDefaultBack);
    tbTexto.SetBackColor(kDefaultBack);
    Borde.SetBorderColor(kDefaultBorder);
    tbTexto.Change = [this] {
        if (Change) Change();
    };
    // The host's handlers work on the inner box's own values.
    tbTexto.KeyPress = [this](int16_t& key) {
        if (KeyPress) KeyPress(key);
    };
    tbTexto.KeyUp = [this](int16_t& code, int16_t& shift) {
        if (KeyUp) KeyUp(code, shift);
    };
}

void Texto::SetText(const std::string& New_Caption) {
    tbTexto.SetText(New_Caption);
    PropertyChanged("Text");
}

void Texto::SetMaxLength(int32_t NewSize) {
    tbTexto.SetMaxLength(NewSize);
    PropertyChanged("MaxLength");
}

void Texto::SetEnabled(bool New_Enabled) {
    tbTexto.SetEnabled(New_Enabled);
    PropertyChanged("Enabled");
}

void Texto::SetLocked(bool New_Locked) {
    tbTexto.SetLocked(New_Locked);
    PropertyChanged("Locked");
}

void Texto::SetBorderColor(ui::Color NewColor) {
    Borde.SetBorderColor(NewColor);
    PropertyChanged("BorderColor");
}

void Texto::SetBackColor(ui::Color NewColor) {
    tbTexto.SetBackColor(NewColor);
    UserControl::SetBackColor(NewColor);
    PropertyChanged("BackColor");
}

void Texto::SetForeColor(ui::Color NewColor) {
    tbTexto.SetForeColor(NewColor);
    PropertyChanged("ForeColor");
}

void Texto::OnResize() {
    Borde.Move(0, 0, Width(), Height());
    tbTexto.Move(60, 30, Width() - 120, Height() - 60);
}

void Texto::OnGotFocus() {
    if (Enabled()) tbTexto.SetFocus();
}

void Texto::ReadProperties(const ui::PropertyBag& bag) {
    tbTexto.SetText(bag.ReadString("Text", "Texto"));
    tbTexto.SetMaxLength(bag.ReadLong("MaxLength", 0));
    tbTexto.SetEnabled(bag.ReadBool("Enabled", true));
    tbTexto.SetLocked(bag.ReadBool("Locked", false));
    Borde.SetBorderColor(bag.ReadColor("BorderColor", kDefaultBorder));
    tbTexto.SetBackColor(bag.ReadColor("BackColor", kDefaultBack));
    tbTexto.SetForeColor(bag.ReadColor("ForeColor", kDefaultFore));
    UserControl::SetBackColor(bag.ReadColor("BackColor", kDefaultBack));
}

void Texto::WriteProperties(ui::PropertyBag& bag) const {
    bag.WriteString("Text", tbTexto.Text(), "Texto");
    bag.WriteInt("MaxLength", tbTexto.MaxLength(), 0);
    bag.WriteBool("Enabled", tbTexto.Enabled(), true);
    bag.WriteBool("Locked", tbTexto.Locked(), false);
    bag.WriteColor("BorderColor", Borde.BorderColor(), kDefaultBorder);
    bag.WriteColor("BackColor", tbTexto.BackColor(), kDefaultBack);
    bag.WriteColor("ForeColor", tbTexto.ForeColor(), kDefaultFore);
}

} // namespace controls
