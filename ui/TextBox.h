// A single-line text box over the system EDIT control.
#pragma once

#include "Window.h"

#include <cstdint>
#include <functional>

namespace ui {

class TextBox : public Window {
  public:
    explicit TextBox(Container& parent, bool border = true);

    std::function<void()> Change;                    // content changed (typing or Text)
    std::function<void(int16_t& keyAscii)> KeyPress; // 0 discards the character
    std::function<void(int16_t& keyCode, int16_t& shift)> KeyUp; // every key released, system keys too
    std::function<void()> GotFocus;

    std::string Text() const;
    void SetText(const std::string& s); // raises Change when the text differs
    int32_t MaxLength() const { return maxLength_; }
    void SetMaxLength(int32_t n); // 0: no limit
    bool Locked() const { return locked_; }
    void SetLocked(bool v);
    Color BackColor() const { return back_; }
    void SetBackColor(Color c);
    Color ForeColor() const { return fore_; }
    void SetForeColor(Color c);

    void ReadDefinition(const PropertyBag& bag) override;
    void OnCommand(WORD code) override;
    HBRUSH OnCtlColor(HDC dc) override;

  protected:
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

  private:
    int32_t maxLength_ = 0;
    bool locked_ = false;
    Color back_ = SystemColor(COLOR_WINDOW);
    Color fore_ = SystemColor(COLOR_WINDOWTEXT);
    Brush brush_;
};

} // namespace ui
