// Boton: the picture push-button. A strip 405 twips high drawn from three skin pictures, with
// an 18 × 18 icon and a one-line caption; raises Click when clicked while enabled. Mouse only.
#pragma once

#include "ui/UserControl.h"

#include <functional>

namespace controls {

class Boton : public ui::UserControl {
  public:
    static constexpr int kHeight = 405;
    static constexpr ui::Color kDisabledText = 0x888888;

    explicit Boton(ui::Container& parent);

    std::function<void()> Click;

    std::string Text() const;
    void SetText(const std::string& NewText);
    bool Enabled() const override { return m_Enabled; }
    void SetEnabled(bool NewEnabled) override;
    const ui::Picture& IconEnabled() const { return m_IconEnabled; }
    void SetIconEnabled(const ui::Picture& NewPicture);
    const ui::Picture& IconDisabled() const { return m_IconDisabled; }
    void SetIconDisabled(const ui::Picture& NewPicture);

    void ReadProperties(const ui::PropertyBag& bag) override;
    void WriteProperties(ui::PropertyBag& bag) const override;

  protected:
    void OnResize() override;

  private:
    void UpdateAppearance();

    ui::Image& Image1;
    ui::Image& Image2;
    ui::Image& Image3;
    ui::Label& lblTexto;
    ui::Image& Imagen;
    ui::Label& lblAccion;

    ui::Picture m_IconEnabled;
    ui::Picture m_IconDisabled;
    bool m_Enabled = true;
};

} // namespace controls
