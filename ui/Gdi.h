// Small owners of GDI and USER handles, so that early returns cannot leak them,
// and the twips/colour conversions done at the Win32 edge.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>

namespace ui {

// Geometry above this layer is in twips: 15 to a pixel at 96 dpi.
constexpr int kTwipsPerPixel = 15;

// Rounds to the nearest pixel, halves away from zero.
constexpr int TwipsToPx(int twips) {
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}
constexpr int PxToTwips(int px) {
    return px * kTwipsPerPixel;
}

// Colours are &H00BBGGRR; a value with the high bit set names a system colour by its low byte.
using Color = uint32_t;
constexpr Color kSystemColorFlag = 0x80000000u;
// The colour value that names the system colour `index` (COLOR_BTNFACE and the like).
constexpr Color SystemColor(int index) {
    return kSystemColorFlag | static_cast<Color>(index);
}
inline COLORREF ToColorRef(Color c) {
    return (c & kSystemColorFlag) ? GetSysColor(static_cast<int>(c & 0xFFu))
                                  : static_cast<COLORREF>(c & 0xFFFFFFu);
}

// Deletes a GDI object (bitmap, font, brush, pen, region) when it goes.
template <class H> class GdiObject {
  public:
    GdiObject() = default;
    explicit GdiObject(H h) : h_(h) {}
    GdiObject(GdiObject&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    GdiObject& operator=(GdiObject&& o) noexcept {
        if (this != &o) reset(std::exchange(o.h_, nullptr));
        return *this;
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    ~GdiObject() { reset(); }
    void reset(H h = nullptr) {
        if (h_) DeleteObject(h_);
        h_ = h;
    }
    H get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

  private:
    H h_ = nullptr;
};
using Bitmap = GdiObject<HBITMAP>;
using Font = GdiObject<HFONT>;
using Brush = GdiObject<HBRUSH>;
using Pen = GdiObject<HPEN>;

// Destroys an icon or cursor made at run time.
class IconHandle {
  public:
    explicit IconHandle(HICON h = nullptr) : h_(h) {}
    IconHandle(const IconHandle&) = delete;
    IconHandle& operator=(const IconHandle&) = delete;
    ~IconHandle() {
        if (h_) DestroyIcon(h_);
    }
    HICON get() const { return h_; }

  private:
    HICON h_;
};

// A window's DC from GetDC, released on scope exit.
class WindowDc {
  public:
    explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (dc_) ReleaseDC(hwnd_, dc_);
    }
    HDC get() const { return dc_; }

  private:
    HWND hwnd_;
    HDC dc_;
};

// BeginPaint/EndPaint.
class PaintDc {
  public:
    explicit PaintDc(HWND hwnd) : hwnd_(hwnd) { dc_ = BeginPaint(hwnd, &ps_); }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    ~PaintDc() { EndPaint(hwnd_, &ps_); }
    HDC get() const { return dc_; }

  private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

// A memory DC compatible with another, deleted on scope exit.
class MemoryDc {
  public:
    explicit MemoryDc(HDC compatible) : dc_(CreateCompatibleDC(compatible)) {}
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    ~MemoryDc() {
        if (dc_) DeleteDC(dc_);
    }
    HDC get() const { return dc_; }

  private:
    HDC dc_;
};

// Selects an object into a DC and puts the previous one back on scope exit.
class Select {
  public:
    Select(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
    Select(const Select&) = delete;
    Select& operator=(const Select&) = delete;
    ~Select() { SelectObject(dc_, old_); }

  private:
    HDC dc_;
    HGDIOBJ old_;
};

// SaveDC/RestoreDC, for clipping and origin changes.
class SavedDc {
  public:
    explicit SavedDc(HDC dc) : dc_(dc), id_(SaveDC(dc)) {}
    SavedDc(const SavedDc&) = delete;
    SavedDc& operator=(const SavedDc&) = delete;
    ~SavedDc() { RestoreDC(dc_, id_); }

  private:
    HDC dc_;
    int id_;
};

// An off-screen buffer the size of a client area; painting into it and copying once avoids flicker.
class BackBuffer {
  public:
    BackBuffer(HDC target, int width, int height)
        : target_(target), w_(width), h_(height), mem_(target),
          bmp_(CreateCompatibleBitmap(target, width > 0 ? width : 1, height > 0 ? height : 1)),
          sel_(mem_.get(), bmp_.get()) {}
    HDC get() const { return mem_.get(); }
    void Present() { BitBlt(target_, 0, 0, w_, h_, mem_.get(), 0, 0, SRCCOPY); }

  private:
    HDC target_;
    int w_, h_;
    MemoryDc mem_;
    Bitmap bmp_;
    Select sel_;
};

} // namespace ui
