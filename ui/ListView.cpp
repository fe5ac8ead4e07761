#include "ListView.h"
#include "Error.h"

#include <commctrl.h>

#include <vector>

namespace ui {

ListView::ListView(Container& parent) : Window(&parent) {
    CreateSystem(WC_LISTVIEWA,
                 WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL |
                     LVS_SHAREIMAGELISTS | LVS_SHOWSELALWAYS,
                 0);
    LVCOLUMNA col{};
    col.mask = LVCF_WIDTH;
    col.cx = TwipsToPx(2000);
    SendMessageA(Hwnd(), LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
    SendMessageA(Hwnd(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

void ListView::SetImageList(const ImageList& list) {
    images_ = &list;
    SendMessageA(Hwnd(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(list.Handle()));
    SendMessageA(Hwnd(), LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(list.Handle()));
}

void ListView::SetColumnWidth(int twips) {
    SendMessageA(Hwnd(), LVM_SETCOLUMNWIDTH, 0, TwipsToPx(twips));
}

void ListView::SetColors(Color back, Color fore) {
    SendMessageA(Hwnd(), LVM_SETBKCOLOR, 0, ToColorRef(back));
    SendMessageA(Hwnd(), LVM_SETTEXTBKCOLOR, 0, ToColorRef(back));
    SendMessageA(Hwnd(), LVM_SETTEXTCOLOR, 0, ToColorRef(fore));
}

int ListView::Count() const {
    return static_cast<int>(SendMessageA(Hwnd(), LVM_GETITEMCOUNT, 0, 0));
}

void ListView::CheckPosition(int position, int last) const {
    if (position < 1 || position > last) throw Error(err::kIndexOutOfBounds, "Index out of bounds");
}

void ListView::Add(int position, const std::string& text, int icon) {
    CheckPosition(position, Count() + 1);
    if (icon < 0 || (icon > 0 && (!images_ || icon > images_->Count())))
        throw Error(err::kIndexOutOfBounds, "Index out of bounds");
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = position - 1;
    item.pszText = const_cast<char*>(text.c_str());
    item.iImage = icon > 0 ? icon - 1 : I_IMAGENONE;
    SendMessageA(Hwnd(), LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

void ListView::Remove(int position) {
    CheckPosition(position, Count());
    SendMessageA(Hwnd(), LVM_DELETEITEM, position - 1, 0);
}

std::string ListView::ItemText(int position) const {
    CheckPosition(position, Count());
    std::vector<char> buf(1024);
    LVITEMA item{};
    item.iSubItem = 0;
    item.pszText = buf.data();
    item.cchTextMax = static_cast<int>(buf.size());
    SendMessageA(Hwnd(), LVM_GETITEMTEXTA, position - 1, reinterpret_cast<LPARAM>(&item));
    return buf.data();
}

int ListView::ItemIcon(int position) const {
    CheckPosition(position, Count());
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = position - 1;
    SendMessageA(Hwnd(), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage >= 0 ? item.iImage + 1 : 0;
}

int ListView::SelectedPosition() const {
    return static_cast<int>(SendMessageA(Hwnd(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)) +
           1;
}

// A press released outside the list (dragged off it) ends without a click; it must not hold back
// the selections that keys make afterwards.
bool ListView::InMouseClick() {
    if (mouseDown_ && GetKeyState(VK_LBUTTON) >= 0) mouseDown_ = false;
    return mouseDown_;
}

void ListView::EndMouseClick() {
    if (!mouseDown_) return;
    mouseDown_ = false;
    const int row = clickedRow_;
    if (Click) Click();
    if (row > 0 && ItemClick) ItemClick(row);
}

LRESULT ListView::OnNotify(NMHDR* hdr, bool& handled) {
    handled = false;
    if (hdr->code == NM_CLICK) {
        EndMouseClick();
    } else if (hdr->code == LVN_KEYDOWN) {
        auto* kd = reinterpret_cast<NMLVKEYDOWN*>(hdr);
        if (KeyDown) KeyDown(static_cast<int16_t>(kd->wVKey), static_cast<int16_t>(ShiftState()));
    } else if (hdr->code == LVN_ITEMCHANGED) {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
        const bool selected = (nm->uChanged & LVIF_STATE) && (nm->uNewState & LVIS_SELECTED) &&
                              !(nm->uOldState & LVIS_SELECTED);
        if (selected && !InMouseClick() && ItemClick) ItemClick(nm->iItem + 1);
    }
    return 0;
}

LRESULT ListView::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_LBUTTONDOWN) {
        LVHITTESTINFO hit{};
        hit.pt = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        const int row =
            static_cast<int>(SendMessageA(Hwnd(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        clickedRow_ = row >= 0 ? row + 1 : 0;
        mouseDown_ = true;
        return Window::OnMessage(msg, wp, lp);
    }
    if (msg == WM_LBUTTONUP) {
        const LRESULT r = Window::OnMessage(msg, wp, lp);
        EndMouseClick(); // a list that sends no NM_CLICK (a drag) still ends the click
        return r;
    }
    return Window::OnMessage(msg, wp, lp);
}

} // namespace ui
