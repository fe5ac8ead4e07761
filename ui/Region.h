// Window regions from pictures: the outline of a shaped window.
#pragma once

#include <windows.h>

namespace ui {

// The region of the bitmap's rectangle less every horizontal run of pixels of exactly the
// colour `cut` (no tolerance), in the bitmap's pixel coordinates: enclosed runs become holes,
// a run reaching the last column is cut to the right edge, a row of `cut` goes whole. The
// bitmap is read once and the region made in one call. Null when no memory drawing context
// could be made; the caller owns the region.
HRGN RegionWithout(HBITMAP bitmap, COLORREF cut);

} // namespace ui
