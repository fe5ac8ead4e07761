// What counts as a link: a reparse point whose tag names another place, or whose tag cannot be
// told. One that keeps its content where it stands (a folder of a sync service and everything
// in it, a deduplicated or compressed file) is used as a plain file or folder.
#include "platform/Links.h"

#include <gtest/gtest.h>

namespace {

TEST(LinkRule, AReparsePointIsALinkWhenItsTagNamesAnotherPlaceOrIsUnknown) {
    constexpr DWORD kReparse = FILE_ATTRIBUTE_REPARSE_POINT;
    constexpr DWORD kFolder = FILE_ATTRIBUTE_DIRECTORY;
    constexpr DWORD kFile = FILE_ATTRIBUTE_ARCHIVE;
    struct Case {
        const char* what;
        DWORD attributes;
        DWORD tag;
        bool link;
    };
    const Case cases[] = {
        {"symbolic link to a file", kReparse | kFile, IO_REPARSE_TAG_SYMLINK, true},
        {"symbolic link to a folder", kReparse | kFolder, IO_REPARSE_TAG_SYMLINK, true},
        {"junction or mount point", kReparse | kFolder, IO_REPARSE_TAG_MOUNT_POINT, true},
        {"tag 0, as Wine shows a Unix link to a folder", kReparse | kFolder, 0, true},
        {"folder kept by a sync service", kReparse | kFolder, IO_REPARSE_TAG_CLOUD, false},
        {"file kept by a sync service", kReparse | kFile, IO_REPARSE_TAG_CLOUD_1, false},
        {"folder kept by another sync service", kReparse | kFolder, IO_REPARSE_TAG_CLOUD_7, false},
        {"deduplicated file", kReparse | kFile, IO_REPARSE_TAG_DEDUP, false},
        {"system-compressed file", kReparse | kFile, IO_REPARSE_TAG_WOF, false},
        {"plain folder", kFolder, 0, false},
        {"plain file", kFile, 0, false},
        {"no reparse point, whatever the tag field holds", kFile, IO_REPARSE_TAG_SYMLINK, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(links::IsLinkByTag(c.attributes, c.tag), c.link) << c.what;
}

} // namespace
