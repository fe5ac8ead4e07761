// The outline of a picture made the slow, plain way, as a reference for the fast one: the
// whole rectangle, then each run of magenta read with GetPixel removed with CombineRgn, row by
// row. The caller owns the region.
#pragma once

#include "ui/Gdi.h"
#include "ui/Picture.h"

namespace uitest {

inline HRGN PerPixelRegion(HBITMAP bmp) {
    ui::MemoryDc dc(nullptr);
    ui::Select sel(dc.get(), bmp);
    BITMAP bm{};
    GetObjectA(bmp, sizeof bm, &bm);
    HRGN region = CreateRectRgn(0, 0, bm.bmWidth, bm.bmHeight);
    for (int y = 0; y < bm.bmHeight; ++y) {
        for (int x = 0; x < bm.bmWidth;) {
            while (x < bm.bmWidth && GetPixel(dc.get(), x, y) != ui::kMagenta)
                ++x;
            const int start = x;
            while (x < bm.bmWidth && GetPixel(dc.get(), x, y) == ui::kMagenta)
                ++x;
            if (x > start) {
                ui::GdiObject<HRGN> run(CreateRectRgn(start, y, x, y + 1));
                CombineRgn(region, region, run.get(), RGN_DIFF);
            }
        }
    }
    return region;
}

} // namespace uitest
