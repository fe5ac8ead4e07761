// ImageCombo: a drop-down list whose items carry an icon. Closed it is a box 255 twips high
// showing the selected item's icon and text; open it grows to 2300 twips and shows the items.
// A mouse choice selects and closes; Up and Down select and leave the list open. Every write
// of SelectedIndex raises IndexChanged, before the change is announced.
#pragma once

#include "ui/ImageList.h"
#include "ui/ListView.h"
#include "ui/UserControl.h"

#include <cstdint>
#include <functional>

namespace controls {

class ImageCombo : public ui::UserControl {
  public:
    static constexpr int kClosedHeight = 255;
    static constexpr int kOpenHeight = 2300;
    static constexpr int kTextIndent = 7; // spaces that keep the text clear of the icon

    explicit ImageCombo(ui::Container& parent);

    std::function<void()> IndexChanged;

    std::string Text() const;
    void SetText(const std::string& New_Caption);
    // The selected index as decimal text, -1 for none.
    std::string SelectedIndex() const;
    // Selects by index. ui::Error 13 (not a number) or 6 (outside -32768..32767) before anything
    // is stored; ui::Error 35600 (or 6 for 32767) after storing it when no item has that index.
    void SetSelectedIndex(const std::string& NewIndex);
    bool Enabled() const override;
    void SetEnabled(bool New_Enabled) override;

    void SetImageList(const ui::ImageList& ilObject);
    // Positions and icon numbers are 1-based; 0 (left out) is passed on to the list.
    void AddItem(const std::string& Text, int16_t Index = 0, int16_t Icono = 0);
    void DeleteItem(int16_t Index);

    bool ListVisible() const { return m_ListVisible; }
    const ui::Picture& ShownIcon() const { return Icono.GetPicture(); }
    ui::ListView& List() { return Lista; }

    void ReadProperties(const ui::PropertyBag& bag) override;
    void WriteProperties(ui::PropertyBag& bag) const override;

  protected:
    void OnResize() override;
    void OnExitFocus() override;

  private:
    void ShowList(bool value);
    void Toggle() { ShowList(!m_ListVisible); }
    void OnListKeyDown(int16_t keyCode);
    void OnItemClick(int position);

    ui::Image& Boton;
    ui::Shape& Borde1;
    ui::Shape& Borde2;
    ui::Label& lblTexto;
    ui::Image& Image1;
    ui::Image& Icono;
    ui::ListView& Lista;
    ui::ImageList& ListaImagenes;

    int16_t m_SelectedIndex = -1;
    bool m_ListVisible = false;
    bool m_ItemClicked = false;
    bool m_KeyNavigation = false;
};

// The text's value as a 16-bit signed integer, as the platform converts it (blanks and a sign
// allowed, a fraction rounded half to even); ui::Error 13 when it is no number, 6 when out of range.
int16_t ToInt16(const std::string& text);

} // namespace controls
