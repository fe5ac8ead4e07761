// Texto: the bordered text box. A borderless text box inside a one-pixel outline, with a small
// coloured margin between them; passes its properties through to the inner box and forwards
// its Change, KeyPress and KeyUp.
#pragma once

#include "ui/TextBox.h"
#include "ui/UserControl.h"

#include <cstdint>
#include <functional>

namespace controls {

class Texto : public ui::UserControl {
  public:
    static constexpr ui::Color kDefaultBack = 0xF1EFF0;
    static constexpr ui::Color kDefaultFore = 0xF1EFF0; // the same as the background's
    static constexpr ui::Color kDefaultBorder = ui::SystemColor(COLOR_WINDOWTEXT);

    explicit Texto(ui::Container& parent);

    std::function<void()> Change;
    std::function<void(int16_t& KeyAscii)> KeyPress;
    std::function<void(int16_t& KeyCode, int16_t& Shift)> KeyUp;

    std::string Text() const { return tbTexto.Text(); }
    void SetText(const std::string& New_Caption);
    int32_t MaxLength() const { return tbTexto.MaxLength(); }
    void SetMaxLength(int32_t NewSize);
    bool Enabled() const override { return tbTexto.Enabled(); }
    void SetEnabled(bool New_Enabled) override;
    bool Locked() const { return tbTexto.Locked(); }
    void SetLocked(bool New_Locked);
    ui::Color BorderColor() const { return Borde.BorderColor(); }
    void SetBorderColor(ui::Color NewColor);
    ui::Color BackColor() const { return tbTexto.BackColor(); }
    void SetBackColor(ui::Color NewColor);
    ui::Color ForeColor() const { return tbTexto.ForeColor(); }
    void SetForeColor(ui::Color NewColor);

    void ReadProperties(const ui::PropertyBag& bag) override;
    void WriteProperties(ui::PropertyBag& bag) const override;

  protected:
    void OnResize() override;
    void OnGotFocus() override;

  private:
    ui::Shape& Borde;
    ui::TextBox& tbTexto;
};

} // namespace controls
