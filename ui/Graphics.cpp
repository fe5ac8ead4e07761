#include "Graphics.h"

namespace ui {

void GraphicControl::Move(int left, int top, int width, int height) {
    Invalidate();
    Control::Move(left, top, width, height);
    Invalidate();
}

void GraphicControl::SetVisible(bool v) {
    Control::SetVisible(v);
    Invalidate();
}

void GraphicControl::SetEnabled(bool v) {
    Control::SetEnabled(v);
    Invalidate();
}

void GraphicControl::ReadDefinition(const PropertyBag& bag) {
    Control::ReadDefinition(bag);
    SetHandPointer(bag.ReadBool("HandPointer", false));
}

HFONT SharedFont::Handle() const {
    return font_ ? font_->get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void SharedFont::Set(const std::string& face, int pointSize, bool bold) {
    LOGFONTA lf{};
    lf.lfHeight = -MulDiv(pointSize, 96, 72);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    font_ = std::make_shared<Font>(CreateFontIndirectA(&lf));
}

void Label::SetCaption(const std::string& s) {
    caption_ = s;
    Invalidate();
}

void Label::SetForeColor(Color c) {
    fore_ = c;
    Invalidate();
}

void Label::SetBackColor(Color c) {
    back_ = c;
    Invalidate();
}

void Label::SetOpaque(bool v) {
    opaque_ = v;
    Invalidate();
}

void Label::SetAlignment(Align a) {
    align_ = a;
    Invalidate();
}

void Label::SetWordWrap(bool v) {
    wrap_ = v;
    Invalidate();
}

void Label::SetFont(const std::string& face, int pointSize, bool bold) {
    font_.Set(face, pointSize, bold);
    Invalidate();
}

void Label::Paint(HDC dc) const {
    RECT r = ToPixels(rect_);
    if (opaque_) {
        Brush b(CreateSolidBrush(ToColorRef(back_)));
        FillRect(dc, &r, b.get());
    }
    SavedDc saved(dc);
    SelectObject(dc, font_.Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled_ ? ToColorRef(fore_) : GetSysColor(COLOR_GRAYTEXT));
    UINT flags = wrap_ ? DT_WORDBREAK : DT_SINGLELINE;
    flags |= align_ == Align::Center ? DT_CENTER : align_ == Align::Right ? DT_RIGHT : DT_LEFT;
    DrawTextA(dc, caption_.c_str(), static_cast<int>(caption_.size()), &r, flags);
}

void Label::ReadDefinition(const PropertyBag& bag) {
    GraphicControl::ReadDefinition(bag);
    SetCaption(bag.ReadString("Caption", ""));
    SetForeColor(bag.ReadColor("ForeColor", fore_));
    SetBackColor(bag.ReadColor("BackColor", back_));
    SetOpaque(bag.ReadInt16("BackStyle", 1) != 0);
    const int16_t align = bag.ReadInt16("Alignment", 0);
    if (align < 0 || align > 2)
        throw PropertyError("Alignment", bag.LineOf("Alignment"), "property Alignment must be 0, 1 or 2");
    SetAlignment(static_cast<Align>(align));
    SetWordWrap(bag.ReadBool("WordWrap", false));
    const std::string face = bag.ReadString("FontName", "");
    const int16_t size = bag.ReadInt16("FontSize", 8);
    const bool bold = bag.ReadBool("FontBold", false);
    if (!face.empty()) SetFont(face, size, bold);
}

void Image::SetPicture(const Picture& p) {
    Invalidate();
    picture_ = p;
    if (!stretch_ && !p.Empty()) {
        const SIZE s = p.SizePx();
        Control::Move(rect_.left, rect_.top, PxToTwips(s.cx), PxToTwips(s.cy));
    }
    Invalidate();
}

void Image::SetStretch(bool v) {
    stretch_ = v;
    Invalidate();
}

void Image::Paint(HDC dc) const {
    const RECT r = ToPixels(rect_);
    if (!stretch_) return picture_.Draw(dc, r.left, r.top);
    if (r.right > r.left && r.bottom > r.top) // a stretched image of no size shows nothing
        picture_.Draw(dc, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void Image::ReadDefinition(const PropertyBag& bag) {
    GraphicControl::ReadDefinition(bag);
    SetStretch(bag.ReadBool("Stretch", false));
    SetPicture(bag.ReadPicture("Picture"));
}

void Shape::SetBorderColor(Color c) {
    border_ = c;
    Invalidate();
}

void Shape::Paint(HDC dc) const {
    const RECT r = ToPixels(rect_);
    Brush b(CreateSolidBrush(ToColorRef(border_)));
    FrameRect(dc, &r, b.get());
}

void Shape::ReadDefinition(const PropertyBag& bag) {
    GraphicControl::ReadDefinition(bag);
    SetBorderColor(bag.ReadColor("BorderColor", border_));
}

} // namespace ui
