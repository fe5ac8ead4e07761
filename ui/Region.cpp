#include "Region.h"

#include "Gdi.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace ui {

namespace {

// 32-bit top-down pixels as 0x00RRGGBB; empty when the bitmap cannot be read.
std::vector<uint32_t> ReadPixels(HDC dc, HBITMAP bitmap, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    if (GetDIBits(dc, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS) != height) pixels.clear();
    return pixels;
}

// One rectangle per run of kept pixels, row by row, left to right: the order a region's
// rectangles are kept in, so that the region is made without sorting.
std::vector<RECT> KeptRuns(const std::vector<uint32_t>& pixels, int width, int height, uint32_t cut) {
    std::vector<RECT> runs;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width;) {
            while (x < width && row[x] == cut)
                ++x;
            const int start = x;
            while (x < width && row[x] != cut)
                ++x;
            if (x > start) runs.push_back({start, y, x, y + 1});
        }
    }
    return runs;
}

HRGN RegionOfRuns(const std::vector<RECT>& runs, int width, int height) {
    if (runs.empty()) return CreateRectRgn(0, 0, 0, 0);
    const size_t bytes = sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT);
    std::vector<uint8_t> data(bytes);
    auto* rgn = reinterpret_cast<RGNDATA*>(data.data());
    rgn->rdh = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, DWORD(runs.size()), DWORD(runs.size() * sizeof(RECT)),
                {0, 0, width, height}};
    std::memcpy(rgn->Buffer, runs.data(), runs.size() * sizeof(RECT));
    return ExtCreateRegion(nullptr, DWORD(bytes), rgn);
}

} // namespace

HRGN RegionWithout(HBITMAP bitmap, COLORREF cut) {
    MemoryDc dc(nullptr);
    if (!dc.get()) return nullptr;
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    const int width = bm.bmWidth, height = bm.bmHeight;
    std::vector<uint32_t> pixels = ReadPixels(dc.get(), bitmap, width, height);
    if (pixels.empty()) return CreateRectRgn(0, 0, width, height); // unreadable: nothing is cut
    const uint32_t cutPixel = uint32_t(GetRValue(cut)) << 16 | uint32_t(GetGValue(cut)) << 8 | GetBValue(cut);
    return RegionOfRuns(KeptRuns(pixels, width, height, cutPixel), width, height);
}

} // namespace ui
