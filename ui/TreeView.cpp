#include "TreeView.h"
#include "Error.h"

#include <windowsx.h>

#include <algorithm>
#include <vector>

namespace ui {

namespace {
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return s;
}
} // namespace

TreeView::TreeView(Container& parent) : Window(&parent) {
    CreateSystem(WC_TREEVIEWA,
                 WS_VISIBLE | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
                     TVS_SHOWSELALWAYS,
                 WS_EX_CLIENTEDGE);
}

void TreeView::SetImageList(const ImageList& list) {
    SendMessageA(Hwnd(), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list.Handle()));
}

TreeView::Node TreeView::Add(Node parent, const std::string& key, const std::string& text, int picture) {
    if (!key.empty() && keys_.count(Lower(key)))
        throw Error(err::kKeyNotUnique, "Key is not unique in collection: " + key);
    TVINSERTSTRUCTA ins{};
    ins.hParent = parent ? parent : TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = const_cast<char*>(text.c_str());
    ins.item.iImage = ins.item.iSelectedImage = picture > 0 ? picture - 1 : I_IMAGENONE;
    auto node =
        reinterpret_cast<Node>(SendMessageA(Hwnd(), TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
    if (!node) throw Error(err::kIndexOutOfBounds, "cannot add node " + key);
    data_[node] = {key, picture, 0};
    if (!key.empty()) keys_[Lower(key)] = node;
    return node;
}

void TreeView::Forget(Node node) {
    for (Node c = FirstChild(node); c; c = NextSibling(c))
        Forget(c);
    auto it = data_.find(node);
    if (it == data_.end()) return;
    if (!it->second.key.empty()) keys_.erase(Lower(it->second.key));
    data_.erase(it);
}

void TreeView::Remove(Node node) {
    Forget(node);
    SendMessageA(Hwnd(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(node));
}

void TreeView::Clear() {
    data_.clear();
    keys_.clear();
    SendMessageA(Hwnd(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
}

TreeView::Node TreeView::Find(const std::string& key) const {
    auto it = keys_.find(Lower(key));
    return it == keys_.end() ? nullptr : it->second;
}

TreeView::Node TreeView::Root() const {
    return TreeView_GetRoot(Hwnd());
}
TreeView::Node TreeView::FirstChild(Node node) const {
    return TreeView_GetChild(Hwnd(), node);
}
TreeView::Node TreeView::NextSibling(Node node) const {
    return TreeView_GetNextSibling(Hwnd(), node);
}

int TreeView::ChildCount(Node node) const {
    int n = 0;
    for (Node c = FirstChild(node); c; c = NextSibling(c))
        ++n;
    return n;
}

std::string TreeView::Key(Node node) const {
    auto it = data_.find(node);
    return it == data_.end() ? std::string() : it->second.key;
}

std::string TreeView::Text(Node node) const {
    std::vector<char> buf(1024);
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = node;
    item.pszText = buf.data();
    item.cchTextMax = static_cast<int>(buf.size());
    SendMessageA(Hwnd(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return buf.data();
}

int TreeView::PictureOf(Node node) const {
    TVITEMA item{};
    item.mask = TVIF_IMAGE;
    item.hItem = node;
    SendMessageA(Hwnd(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage >= 0 ? item.iImage + 1 : 0;
}

int TreeView::ExpandedPicture(Node node) const {
    auto it = data_.find(node);
    return it == data_.end() ? 0 : it->second.expandedPicture;
}

void TreeView::SetExpandedPicture(Node node, int picture) {
    data_[node].expandedPicture = picture;
    ShowPicture(node);
}

void TreeView::ShowPicture(Node node) {
    auto it = data_.find(node);
    if (it == data_.end()) return;
    const Data& d = it->second;
    const int pic = Expanded(node) && d.expandedPicture > 0 ? d.expandedPicture : d.picture;
    TVITEMA item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = node;
    item.iImage = item.iSelectedImage = pic > 0 ? pic - 1 : I_IMAGENONE;
    SendMessageA(Hwnd(), TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

bool TreeView::Expanded(Node node) const {
    return (TreeView_GetItemState(Hwnd(), node, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

void TreeView::SetExpanded(Node node, bool open) {
    if (node == expanding_ && !open) { // closing the node that is about to open: it stays closed
        cancelExpand_ = true;
        return;
    }
    TreeView_Expand(Hwnd(), node, open ? TVE_EXPAND : TVE_COLLAPSE);
    ShowPicture(node);
}

void TreeView::Select(Node node) {
    TreeView_SelectItem(Hwnd(), node);
}
TreeView::Node TreeView::Selected() const {
    return TreeView_GetSelection(Hwnd());
}
void TreeView::EnsureVisible(Node node) {
    TreeView_EnsureVisible(Hwnd(), node);
}

LRESULT TreeView::Expanding(Node node, UINT action) {
    if (!(action & TVE_EXPAND) || !Expand) return FALSE;
    expanding_ = node;
    cancelExpand_ = false;
    Expand(node);
    expanding_ = nullptr;
    return cancelExpand_ ? TRUE : FALSE;
}

// Where the click was made, not where the pointer is now: a busy program gets to the click late.
void TreeView::ClickAt() {
    TVHITTESTINFO hit{};
    const DWORD pos = GetMessagePos();
    hit.pt = {GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
    ScreenToClient(Hwnd(), &hit.pt);
    Node node = TreeView_HitTest(Hwnd(), &hit);
    if (node && (hit.flags & TVHT_ONITEM) && NodeClick) NodeClick(node);
}

LRESULT TreeView::OnNotify(NMHDR* hdr, bool& handled) {
    handled = true;
    auto* nm = reinterpret_cast<NMTREEVIEWA*>(hdr);
    switch (hdr->code) {
    case NM_CLICK:
        ClickAt();
        return 0;
    case TVN_ITEMEXPANDINGA:
    case TVN_ITEMEXPANDINGW:
        return Expanding(nm->itemNew.hItem, nm->action);
    case TVN_ITEMEXPANDEDA:
    case TVN_ITEMEXPANDEDW:
        ShowPicture(nm->itemNew.hItem);
        if ((nm->action & TVE_COLLAPSE) && Collapse) Collapse(nm->itemNew.hItem);
        return 0;
    }
    handled = false;
    return 0;
}

} // namespace ui
