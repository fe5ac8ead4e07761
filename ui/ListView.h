// A one-column list of icon-and-text rows over the comctl32 list view. Items and icons are
// numbered from 1, as the original's collections were.
//
// Notifications, in the order the original list raised them: a mouse click gives Click and then,
// on a row, ItemClick with that row; a key gives KeyDown and then, when the key moved the
// selection, ItemClick with the row it selected.
#pragma once

#include "ImageList.h"
#include "Window.h"

#include <cstdint>
#include <functional>

namespace ui {

class ListView : public Window {
  public:
    explicit ListView(Container& parent);

    std::function<void()> Click;
    std::function<void(int16_t keyCode, int16_t shift)> KeyDown;
    std::function<void(int position)> ItemClick;

    void SetImageList(const ImageList& list); // shared, not owned
    void SetColumnWidth(int twips);
    void SetColors(Color back, Color fore);

    int Count() const;
    // Inserts at 1-based `position` (Count()+1 appends); `icon` is a 1-based picture number, 0 none.
    // ui::Error 35600 for a position or icon out of range.
    void Add(int position, const std::string& text, int icon);
    void Remove(int position);
    std::string ItemText(int position) const;
    int ItemIcon(int position) const;
    int SelectedPosition() const; // 0 when no row is selected

    LRESULT OnNotify(NMHDR* hdr, bool& handled) override;

  protected:
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

  private:
    void CheckPosition(int position, int last) const;
    bool InMouseClick();
    void EndMouseClick();

    const ImageList* images_ = nullptr;
    Brush back_;
    bool mouseDown_ = false; // selection changes belong to the click, raised when it ends
    int clickedRow_ = 0;
};

} // namespace ui
