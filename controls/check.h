// check: the image check box. A fixed 13 × 13 pixel picture, ticked or not, that flips when
// clicked. Click is raised before the flip, so its handler sees the old value. Mouse only.
#pragma once

#include "ui/UserControl.h"

#include <functional>

namespace controls {

class check : public ui::UserControl {
  public:
    static constexpr int kSize = 195;
    static constexpr ui::Color kBackColor = 0xF1EFF0;

    explicit check(ui::Container& parent);

    std::function<void()> Click;

    bool Checked() const { return m_Checked; }
    void SetChecked(bool NewCheck);
    // The picture on show: PicOn's while ticked, PicOff's otherwise.
    const ui::Picture& Shown() const { return checkImage.GetPicture(); }

    void ReadProperties(const ui::PropertyBag& bag) override;
    void WriteProperties(ui::PropertyBag& bag) const override;

  protected:
    void OnResize() override;

  private:
    void RefreshImage();

    ui::Image& checkImage; // the part named "check"
    ui::Image& PicOn;
    ui::Image& PicOff;
    bool m_Checked = false;
};

} // namespace controls
