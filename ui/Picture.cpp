#include "Picture.h"

namespace ui {

Picture::Data::~Data() {
    if (bitmap) DeleteObject(bitmap);
    if (icon) DestroyIcon(icon);
}

Picture Picture::FromResource(const std::string& name) {
    auto bmp = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bmp) return {};
    return FromBitmap(bmp, name);
}

Picture Picture::FromBitmap(HBITMAP bmp, std::string name) {
    Picture p;
    if (!bmp) return p;
    p.data_ = std::make_shared<Data>();
    p.data_->bitmap = bmp;
    p.data_->name = std::move(name);
    BITMAP info{};
    GetObjectA(bmp, sizeof info, &info);
    p.data_->size = {info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
    return p;
}

Picture Picture::FromIcon(HICON icon) {
    Picture p;
    if (!icon) return p;
    p.data_ = std::make_shared<Data>();
    p.data_->icon = icon;
    ICONINFO ii{};
    if (GetIconInfo(icon, &ii)) {
        BITMAP info{};
        GetObjectA(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof info, &info);
        p.data_->size = {info.bmWidth, ii.hbmColor ? info.bmHeight : info.bmHeight / 2};
        if (ii.hbmColor) DeleteObject(ii.hbmColor);
        if (ii.hbmMask) DeleteObject(ii.hbmMask);
    }
    return p;
}

const std::string& Picture::Name() const {
    static const std::string none;
    return data_ ? data_->name : none;
}

SIZE Picture::SizePx() const {
    return data_ ? data_->size : SIZE{0, 0};
}

void Picture::Draw(HDC dc, int x, int y, int cx, int cy) const {
    if (!data_) return;
    const SIZE s = data_->size;
    if (cx <= 0 || cy <= 0) cx = s.cx, cy = s.cy;
    if (data_->icon) {
        DrawIconEx(dc, x, y, data_->icon, cx, cy, 0, nullptr, DI_NORMAL);
        return;
    }
    MemoryDc src(dc);
    Select sel(src.get(), data_->bitmap);
    TransparentBlt(dc, x, y, cx, cy, src.get(), 0, 0, s.cx, s.cy, kMagenta);
}

} // namespace ui
