// Barra: the marquee progress bar. A skinned track 210 twips high on which a block steps
// 100 twips to the right every 100 ms while started, and jumps back to 65 at the end. The
// steps come from a window timer: the block moves only while the thread serves its messages.
#pragma once

#include "ui/Timer.h"
#include "ui/UserControl.h"

namespace controls {

class Barra : public ui::UserControl {
  public:
    static constexpr int kHeight = 210;
    static constexpr int kStartLeft = 65;
    static constexpr int kStep = 100;
    static constexpr UINT kIntervalMs = 100;

    explicit Barra(ui::Container& parent);

    // True starts the timer, false stops it; the block stays where it is.
    void Start(bool value);
    bool Running() const { return Timer.Enabled(); }
    int BlockLeft() const { return Bar.Left(); }
    // One tick of the timer: the step the block takes every 100 ms.
    void Step();

  protected:
    void OnResize() override;

  private:
    ui::Image& Center;
    ui::Image& Right;
    ui::Image& Left;
    ui::Image& Bar;
    ui::Timer Timer; // 100 ms, stopped at creation
};

} // namespace controls
