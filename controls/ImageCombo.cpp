#include "ImageCombo.h"
#include "Skin.h"

#include "ui/Error.h"

#include <oleauto.h>

#include <string>

namespace controls {

namespace {
constexpr ui::Color kOutline = 0x808080;
constexpr ui::Color kTextBack = 0xCFCFCF;
constexpr ui::Color kBack = 0xC0C0C0;

ui::Shape& Outline(ui::Container& c, const char* name) {
    auto& s = c.Add<ui::Shape>(name);
    s.SetBorderColor(kOutline);
    return s;
}

ui::Image& SkinImage(ui::Container& c, const char* name, const char* skin) {
    auto& img = c.Add<ui::Image>(name);
    img.SetPicture(Skin(skin));
    img.SetHandPointer(true);
    return img;
}
} // namespace

// The platform's own conversion of a text to a 16-bit integer (blanks, sign, the user's decimal
// separator, a fraction rounded half to even), as an assignment of a text to an Integer makes it.
int16_t ToInt16(const std::string& text) {
    const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? n : 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), n);
    SHORT v = 0;
    const HRESULT hr = VarI2FromStr(wide.data(), LOCALE_USER_DEFAULT, 0, &v);
    if (hr == DISP_E_OVERFLOW) throw ui::Error(ui::err::kOverflow, "Overflow");
    if (FAILED(hr)) throw ui::Error(ui::err::kTypeMismatch, "Type mismatch");
    return v;
}

// Parts from the bottom of the drawing order to the top; the list is a window above them all.
ImageCombo::ImageCombo(ui::Container& parent)
    : UserControl(parent), Boton(SkinImage(*this, "Boton", "COMBO_ARROW")), Borde1(Outline(*this, "Borde1")),
      Borde2(Outline(*this, "Borde2")), lblTexto(Add<ui::Label>("lblTexto")),
      Image1(SkinImage(*this, "Image1", "COMBO_LEFT")), Icono(Add<ui::Image>("Icono")),
      Lista(Add<ui::ListView>("Lista")), ListaImagenes(Add<ui::ImageList>("ListaImagenes", 16, 0xFF00FF)) {
    SetBackColor(kBack);
    Borde1.Move(0, 0, 0, kClosedHeight);
    Borde2.SetVisible(false);
    lblTexto.Move(75, 15, 0, 225);
    lblTexto.SetOpaque(true);
    lblTexto.SetBackColor(kTextBack);
    lblTexto.SetForeColor(ui::SystemColor(COLOR_BTNTEXT));
    lblTexto.SetHandPointer(true);
    Icono.Move(115, 0, 240, 240);
    Icono.SetHandPointer(true);
    Lista.Move(0, 720, 2000, 2030); // out of sight until the first opening places it
    Lista.SetColors(kTextBack, ui::SystemColor(COLOR_WINDOWTEXT));
    Lista.SetColumnWidth(2000);
    Lista.SetImageList(ListaImagenes);
    Lista.SetHandPointer(true);

    for (ui::GraphicControl* part :
         {static_cast<ui::GraphicControl*>(&Boton), static_cast<ui::GraphicControl*>(&Icono),
          static_cast<ui::GraphicControl*>(&Image1), static_cast<ui::GraphicControl*>(&lblTexto)})
        part->Click = [this] { Toggle(); };
    Lista.Click = [this] { m_ItemClicked = true; };
    Lista.KeyDown = [this](int16_t code, int16_t) { OnListKeyDown(code); };
    Lista.ItemClick = [this](int position) { OnItemClick(position); };
}

std::string ImageCombo::Text() const {
    return lblTexto.Caption();
}

void ImageCombo::SetText(const std::string& New_Caption) {
    lblTexto.SetCaption(New_Caption);
    PropertyChanged("Text");
}

std::string ImageCombo::SelectedIndex() const {
    return std::to_string(m_SelectedIndex);
}

void ImageCombo::SetSelectedIndex(const std::string& NewIndex) {
    m_SelectedIndex = ToInt16(NewIndex);
    if (m_SelectedIndex < 0) {
        SetText(""); // the icon shown stays
    } else {
        if (m_SelectedIndex == INT16_MAX) throw ui::Error(ui::err::kOverflow, "Overflow"); // position 32768
        const int position = m_SelectedIndex + 1;
        const std::string text = Lista.ItemText(position);
        const int icon = Lista.ItemIcon(position);
        SetText(std::string(kTextIndent, ' ') + text);
        Icono.SetPicture(ListaImagenes.IconOfPicture(icon));
    }
    if (IndexChanged) IndexChanged();
    PropertyChanged("SelectedIndex");
}

bool ImageCombo::Enabled() const {
    return lblTexto.Enabled();
}

void ImageCombo::SetEnabled(bool New_Enabled) {
    lblTexto.SetEnabled(New_Enabled);
    PropertyChanged("Enabled");
}

void ImageCombo::SetImageList(const ui::ImageList& ilObject) {
    ListaImagenes.Clear();
    const int count = ilObject.Count();
    for (int i = 1; i <= count; ++i)
        ListaImagenes.Add(ilObject.GetPicture(i));
}

void ImageCombo::AddItem(const std::string& Text, int16_t Index, int16_t Icono_) {
    Lista.Add(Index, Text, Icono_);
}

void ImageCombo::DeleteItem(int16_t Index) {
    Lista.Remove(Index);
}

void ImageCombo::ShowList(bool value) {
    m_ListVisible = value;
    if (value) {
        Borde2.SetVisible(true);
        SetHeight(kOpenHeight);
        Lista.SetFocus();
    } else {
        Borde2.SetVisible(false);
        SetHeight(kClosedHeight);
    }
}

void ImageCombo::OnResize() {
    const int w = Width();
    Boton.Move(w - 255, 0, Boton.Width(), Boton.Height());
    Borde1.Move(0, 0, w - 240, Borde1.Height());
    lblTexto.Move(75, 15, w - 330, lblTexto.Height());
    if (m_ListVisible) {
        Lista.Move(60, 255, w - 315, Lista.Height());
        Borde2.Move(45, 240, w - 285, Height() - 240);
    } else {
        SetHeight(kClosedHeight); // a closed box is always 255 high
    }
}

void ImageCombo::OnExitFocus() {
    ShowList(false);
}

void ImageCombo::OnListKeyDown(int16_t keyCode) {
    if (keyCode != VK_UP && keyCode != VK_DOWN) return;
    m_KeyNavigation = true;
    m_ItemClicked = true;
}

// Only an item notification armed by a click or an arrow key selects; a mouse choice closes.
void ImageCombo::OnItemClick(int position) {
    struct Disarm {
        ImageCombo& c;
        ~Disarm() { c.m_KeyNavigation = c.m_ItemClicked = false; }
    } disarm{*this};
    if (!m_ItemClicked) return;
    SetSelectedIndex(std::to_string(position - 1));
    Icono.SetPicture(ListaImagenes.GetPicture(Lista.ItemIcon(position)));
    if (!m_KeyNavigation) ShowList(false);
}

void ImageCombo::ReadProperties(const ui::PropertyBag& bag) {
    lblTexto.SetCaption(bag.ReadString("Text", ""));
    lblTexto.SetEnabled(bag.ReadBool("Enabled", true));
    m_SelectedIndex = bag.ReadInt16("SelectedIndex", -1);
}

void ImageCombo::WriteProperties(ui::PropertyBag& bag) const {
    bag.WriteString("Text", lblTexto.Caption(), "");
    bag.WriteBool("Enabled", lblTexto.Enabled(), true);
    bag.WriteInt("SelectedIndex", m_SelectedIndex, -1);
}

} // namespace controls
