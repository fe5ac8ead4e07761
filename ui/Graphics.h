// Windowless controls: drawn by their container in z-order (the order they were added) and
// hit-tested by it for the mouse, as the original toolkit's labels, images and shapes were.
#pragma once

#include "Control.h"
#include "Picture.h"

#include <functional>
#include <memory>

namespace ui {

class GraphicControl : public Control {
  public:
    explicit GraphicControl(Container& parent) : Control(&parent) {}

    // Mouse events; the container raises them on the topmost visible, enabled control under
    // the pointer. Click follows a press and release of the left button over the same control;
    // the second press of a double-click raises neither MouseDown nor Click.
    std::function<void()> Click;
    std::function<void(int button, int shift, int x, int y)> MouseDown;

    bool HandPointer() const { return hand_; }
    void SetHandPointer(bool v) { hand_ = v; }

    virtual bool TakesMouse() const { return true; }
    // Draws in the container's client coordinates (pixels).
    virtual void Paint(HDC dc) const = 0;

    void Move(int left, int top, int width, int height) override;
    void SetVisible(bool v) override;
    void SetEnabled(bool v) override;
    void ReadDefinition(const PropertyBag& bag) override;

  protected:
    void Invalidate() const { InvalidateInParent(rect_); }

  private:
    bool hand_ = false;
};

// A shared font, the platform's default GUI font unless a face is named.
class SharedFont {
  public:
    HFONT Handle() const;
    void Set(const std::string& face, int pointSize, bool bold);

  private:
    std::shared_ptr<Font> font_;
};

class Label : public GraphicControl {
  public:
    enum class Align { Left = 0, Right = 1, Center = 2 };
    using GraphicControl::GraphicControl;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& s);
    Color ForeColor() const { return fore_; }
    void SetForeColor(Color c);
    Color BackColor() const { return back_; }
    void SetBackColor(Color c);
    bool Opaque() const { return opaque_; }
    void SetOpaque(bool v);
    void SetAlignment(Align a);
    void SetWordWrap(bool v);
    void SetFont(const std::string& face, int pointSize, bool bold);

    void Paint(HDC dc) const override;
    void ReadDefinition(const PropertyBag& bag) override;

  private:
    std::string caption_;
    Color fore_ = SystemColor(COLOR_BTNTEXT);
    Color back_ = SystemColor(COLOR_BTNFACE);
    bool opaque_ = true;
    Align align_ = Align::Left;
    bool wrap_ = false;
    SharedFont font_;
};

class Image : public GraphicControl {
  public:
    using GraphicControl::GraphicControl;

    const Picture& GetPicture() const { return picture_; }
    // Without Stretch the image takes its picture's size.
    void SetPicture(const Picture& p);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);

    void Paint(HDC dc) const override;
    void ReadDefinition(const PropertyBag& bag) override;

  private:
    Picture picture_;
    bool stretch_ = false;
};

// A rectangle outline, one pixel wide, transparent inside. Takes no mouse input.
class Shape : public GraphicControl {
  public:
    using GraphicControl::GraphicControl;

    Color BorderColor() const { return border_; }
    void SetBorderColor(Color c);

    bool TakesMouse() const override { return false; }
    void Paint(HDC dc) const override;
    void ReadDefinition(const PropertyBag& bag) override;

  private:
    Color border_ = SystemColor(COLOR_WINDOWTEXT);
};

} // namespace ui
