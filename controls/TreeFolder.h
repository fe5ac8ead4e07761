// TreeFolder: the drive and folder tree. Drives form the top level; a folder's subfolders are
// listed only when its node opens: a node that may have subfolders holds one empty placeholder
// child until then, and closing a node throws its subfolders away again. Path is the folder of
// the node last clicked, opened or closed, or the text last written. Keys are compared without
// regard to case.
#pragma once

#include "ui/ImageList.h"
#include "ui/TreeView.h"
#include "ui/UserControl.h"

#include <memory>
#include <string>
#include <vector>

namespace controls {

// The drive and folder lists the tree reads, behind an interface so that tests can give it
// drives that are not ready.
class FolderSource {
  public:
    virtual ~FolderSource() = default;
    // One entry per drive, in the platform's order, as DriveListEntry builds it. ui::Error when
    // the drives cannot be listed.
    virtual std::vector<std::string> DriveEntries() = 0;
    // GetDriveTypeA's answer for an entry, passed exactly as listed.
    virtual UINT DriveType(const std::string& entry) = 0;
    // The immediate subfolders of `folder` (with or without its final "\"), each as the folder's
    // path with a "\" and the subfolder's name, in the platform's order, hidden ones included.
    // ui::Error 68 when the drive is not ready, another number for any other failure.
    virtual std::vector<std::string> Subfolders(const std::string& folder) = 0;
};

// The machine's own drives and folders (GetLogicalDriveStringsA, WNetGetConnectionA,
// GetVolumeInformationA, FindFirstFileA).
std::unique_ptr<FolderSource> PlatformFolderSource();

class TreeFolder : public ui::UserControl {
  public:
    enum Pictures { kFloppy = 1, kHardDisk = 2, kOptical = 3, kFolder = 4, kFolderOpen = 5 };

    explicit TreeFolder(ui::Container& parent, std::unique_ptr<FolderSource> source = PlatformFolderSource());

    // The Path property: reading, and writing (a "\" is appended when missing, then SetPath).
    const std::string& Path() const { return m_Path; }
    void Path(const std::string& New_Path);
    // Selects the existing nodes along MyPath, the deepest last; stops silently at the first
    // prefix that has no node. Changes neither Path nor any node's opened state.
    void SetPath(const std::string& MyPath);

    ui::TreeView& Tree() { return TreeView1; }

  protected:
    void OnResize() override;

  private:
    void LoadDrives();
    void AddPlaceholder(ui::TreeView::Node node);
    void NodeOpened(ui::TreeView::Node node);
    void LoadChildren(ui::TreeView::Node node, const std::vector<std::string>& entries,
                      const std::string& prefix);
    void NodeClosed(ui::TreeView::Node node);

    ui::TreeView& TreeView1;
    ui::ImageList& Default;
    std::unique_ptr<FolderSource> source_;
    std::string m_Path;
};

// A drive's entry in the drive list: the drive ("c:"), then a blank and, in brackets, the
// network name of a network drive, or else the volume label, when there is one.
std::string DriveListEntry(const std::string& drive, const std::string& networkName,
                           const std::string& label);

// The picture of a drive for GetDriveTypeA's answer: 2 (removable) → 1; 1 (no root) or
// 3 (fixed) → 2; anything else → 3.
int DrivePicture(UINT driveType);

} // namespace controls
