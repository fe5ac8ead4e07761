#include "ImageList.h"
#include "Error.h"

namespace ui {

ImageList::ImageList(Container& parent, int size, Color maskColor) : Control(&parent) {
    Create(size, maskColor);
}

ImageList::ImageList(int size, Color maskColor) : Control(nullptr) {
    Create(size, maskColor);
}

ImageList::~ImageList() {
    if (list_) ImageList_Destroy(list_);
}

void ImageList::Create(int size, Color maskColor) {
    if (list_) ImageList_Destroy(list_);
    list_ = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 4, 4);
    mask_ = maskColor;
    pictures_.clear();
}

void ImageList::Clear() {
    ImageList_RemoveAll(list_);
    pictures_.clear();
}

void ImageList::Add(const Picture& p) {
    if (p.Empty()) throw Error(err::kTypeMismatch, "no picture to add to the image list");
    int added;
    if (p.IsIcon()) {
        added = ImageList_AddIcon(list_, p.Icon());
    } else {
        // AddMasked blackens the masked pixels of its source: give it a copy.
        Bitmap copy(static_cast<HBITMAP>(CopyImage(p.Bitmap(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
        added = ImageList_AddMasked(list_, copy.get(), ToColorRef(mask_));
    }
    if (added < 0) throw Error(err::kTypeMismatch, "the picture does not fit the image list");
    pictures_.push_back(p);
}

void ImageList::CheckIndex(int n) const {
    if (n < 1 || n > Count()) throw Error(err::kIndexOutOfBounds, "Index out of bounds");
}

Picture ImageList::GetPicture(int n) const {
    CheckIndex(n);
    return pictures_[n - 1];
}

Picture ImageList::IconOfPicture(int n) const {
    CheckIndex(n);
    return Picture::FromIcon(ImageList_GetIcon(list_, n - 1, ILD_NORMAL));
}

void ImageList::ReadDefinition(const PropertyBag& bag) {
    const int size = bag.ReadInt16("ImageWidth", 16);
    if (size < 1 || size > 256)
        throw PropertyError("ImageWidth", bag.LineOf("ImageWidth"),
                            "property ImageWidth must be 1 to 256 pixels");
    Create(size, bag.ReadColor("MaskColor", mask_));
    for (int i = 1; bag.Has("ListImage" + std::to_string(i)); ++i) {
        const std::string key = "ListImage" + std::to_string(i);
        Picture p = bag.ReadPicture(key);
        const SIZE s = p.SizePx();
        if (s.cx != size || s.cy != size)
            throw PropertyError(key, bag.LineOf(key),
                                "picture " + p.Name() + " is not " + std::to_string(size) + " pixels square");
        Add(p);
    }
}

} // namespace ui
