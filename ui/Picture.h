// A picture shared by reference, as the controls' icons and skins are: a bitmap from the
// program's resources (magenta 255,0,255 is its transparent colour) or an icon.
#pragma once

#include "Gdi.h"

#include <memory>
#include <string>

namespace ui {

class Picture {
  public:
    Picture() = default; // the empty picture

    // The bitmap resource `name` of the program; empty when there is none.
    static Picture FromResource(const std::string& name);
    // Takes ownership of a bitmap or an icon made at run time.
    static Picture FromBitmap(HBITMAP bmp, std::string name = {});
    static Picture FromIcon(HICON icon);

    bool Empty() const { return !data_; }
    bool IsIcon() const { return data_ && data_->icon; }
    const std::string& Name() const; // resource name, empty for pictures made at run time
    SIZE SizePx() const;
    HBITMAP Bitmap() const { return data_ ? data_->bitmap : nullptr; }
    HICON Icon() const { return data_ ? data_->icon : nullptr; }

    // Draws at x, y (pixels), stretched to cx × cy when both are positive; magenta stays out.
    void Draw(HDC dc, int x, int y, int cx = 0, int cy = 0) const;

    // Same picture object (pictures are assigned by reference).
    bool operator==(const Picture& o) const { return data_ == o.data_; }

  private:
    struct Data {
        HBITMAP bitmap = nullptr;
        HICON icon = nullptr;
        SIZE size{};
        std::string name;
        ~Data();
    };
    std::shared_ptr<Data> data_;
};

constexpr COLORREF kMagenta = RGB(255, 0, 255);

} // namespace ui
