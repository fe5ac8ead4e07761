// A store of equally sized pictures over a comctl32 image list; pictures are numbered from 1.
// Not drawn itself: lists and trees draw from it.
#pragma once

#include "Control.h"
#include "Picture.h"

#include <commctrl.h>

#include <vector>

namespace ui {

class Container;

class ImageList : public Control {
  public:
    explicit ImageList(Container& parent, int size = 16, Color maskColor = 0xFF00FF);
    explicit ImageList(int size = 16, Color maskColor = 0xFF00FF);
    ~ImageList() override;

    HIMAGELIST Handle() const { return list_; }
    int Count() const { return static_cast<int>(pictures_.size()); }
    void Clear();
    void Add(const Picture& p); // at the end; an empty picture is an error
    // Picture number n (1-based) as it was added; ui::Error 35600 when there is none.
    Picture GetPicture(int n) const;
    // Picture number n drawn through the mask, as an icon.
    Picture IconOfPicture(int n) const;

    // ImageWidth (= height), MaskColor, then ListImage1, ListImage2, ... until one is missing.
    void ReadDefinition(const PropertyBag& bag) override;

  private:
    void Create(int size, Color maskColor);
    void CheckIndex(int n) const;

    HIMAGELIST list_ = nullptr;
    Color mask_;
    std::vector<Picture> pictures_;
};

} // namespace ui
