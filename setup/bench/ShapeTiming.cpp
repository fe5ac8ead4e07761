// How long the three windows' outlines take to make from their pictures: the region built
// from the pixels read once, next to the same outline cut run by run with GetPixel.
#include "windows/modShapedForm.h"

#include "ui/Gdi.h"
#include "ui/Picture.h"
#include "ui/tests/PerPixelRegion.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double NowMs() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) * 1000.0 / double(frequency.QuadPart);
}


// The median of `rounds` timings of making the three regions with `make`.
template <class Make> double MedianMs(const std::vector<ui::Picture>& pictures, int rounds, Make make) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        const double start = NowMs();
        for (const ui::Picture& p : pictures)
            DeleteObject(make(p));
        times.push_back(NowMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main() {
    const std::vector<ui::Picture> pictures = {ui::Picture::FromResource("FRMMAIN"), ui::Picture::FromResource("FRMFOLDERS"),
                                               ui::Picture::FromResource("FRMDIALOG")};
    for (const ui::Picture& p : pictures)
        if (p.Empty()) return std::puts("ShapeTiming: a window picture is missing"), 1;
    const double fast = MedianMs(pictures, 50, [](const ui::Picture& p) { return modShapedForm::GetPictureRegion(p); });
    const double slow = MedianMs(pictures, 5, [](const ui::Picture& p) { return uitest::PerPixelRegion(p.Bitmap()); });
    std::printf("outlines of the three windows, pixels read once:  %8.2f ms (median of 50)\n", fast);
    std::printf("the same with GetPixel and a cut per run:         %8.2f ms (median of 5)\n", slow);
    std::printf("goal for all three: <= 20 ms\n");
    return 0;
}
