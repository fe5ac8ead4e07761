// A tree of keyed nodes over the comctl32 tree view. Keys are unique in the tree and compared
// without regard to case; a node added with an empty key registers no key. Pictures come from
// an ImageList and are numbered from 1; a node may have a second picture shown while it is open.
//
// Notices: NodeClick (a mouse click on a node), Expand (before a node opens; the handler may
// close it again with SetExpanded(node, false), and then it stays closed), Collapse (after a
// node has closed). Changes made from code raise none of them.
#pragma once

#include "ImageList.h"
#include "Window.h"

#include <commctrl.h>

#include <functional>
#include <map>
#include <string>

namespace ui {

class TreeView : public Window {
  public:
    using Node = HTREEITEM;
    explicit TreeView(Container& parent);

    std::function<void(Node)> NodeClick, Expand, Collapse;

    void SetImageList(const ImageList& list); // shared, not owned

    // Adds a node as the last child of `parent` (null: at the root). ui::Error 35602 when the key
    // is taken.
    Node Add(Node parent, const std::string& key, const std::string& text, int picture);
    void Remove(Node node); // with its subtree
    void Clear();

    Node Find(const std::string& key) const; // null when no node has the key
    Node Root() const;                       // the first node at the root
    Node FirstChild(Node node) const;
    Node NextSibling(Node node) const;
    int ChildCount(Node node) const;
    std::string Key(Node node) const;
    std::string Text(Node node) const;
    int PictureOf(Node node) const; // the picture shown now
    int ExpandedPicture(Node node) const;
    void SetExpandedPicture(Node node, int picture);

    bool Expanded(Node node) const;
    void SetExpanded(Node node, bool open);
    void Select(Node node);
    Node Selected() const;
    void EnsureVisible(Node node);

    LRESULT OnNotify(NMHDR* hdr, bool& handled) override;

  private:
    struct Data {
        std::string key;
        int picture = 0;
        int expandedPicture = 0;
    };
    void Forget(Node node); // drops the node's subtree from the key table
    void ShowPicture(Node node);
    LRESULT Expanding(Node node, UINT action);
    void ClickAt();

    std::map<Node, Data> data_;
    std::map<std::string, Node> keys_; // lower-cased key
    Node expanding_ = nullptr;         // the node whose Expand handler runs
    bool cancelExpand_ = false;
};

} // namespace ui
