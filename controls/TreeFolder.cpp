#include "TreeFolder.h"
#include "Skin.h"

#include "ui/Error.h"
#include "ui/MsgBox.h"

#include <winnetwk.h>

#include <algorithm>

namespace controls {

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return s;
}

std::string SystemMessage(DWORD code) {
    char buf[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf,
                   sizeof buf, nullptr);
    std::string s = buf;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

// The platform's errors in the original toolkit's numbers where the tree acts on them.
ui::Error FolderError(DWORD code) {
    switch (code) {
    case ERROR_NOT_READY:
    case ERROR_INVALID_DRIVE:
    case ERROR_DEV_NOT_EXIST:
        return ui::Error(ui::err::kDeviceUnavailable, "Device unavailable");
    case ERROR_PATH_NOT_FOUND:
        return ui::Error(ui::err::kPathNotFound, "Path not found");
    default:
        return ui::Error(static_cast<int>(code), SystemMessage(code));
    }
}

// A drive without a medium must answer with an error, not with the system's "insert a disk" box.
class QuietDriveErrors {
  public:
    QuietDriveErrors() : old_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
    QuietDriveErrors(const QuietDriveErrors&) = delete;
    QuietDriveErrors& operator=(const QuietDriveErrors&) = delete;
    ~QuietDriveErrors() { SetErrorMode(old_); }

  private:
    UINT old_;
};

// Folders both hidden and system belong to the operating system ("System Volume
// Information", the "Documents and Settings" junction): most refuse to be listed, and
// one refusal would end the opening of their parent before the folders after them.
bool IsProtectedSystemFolder(DWORD attributes) {
    const DWORD both = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return (attributes & both) == both;
}

class PlatformSource : public FolderSource {
  public:
    std::vector<std::string> DriveEntries() override {
        char buf[512];
        const DWORD n = GetLogicalDriveStringsA(sizeof buf, buf);
        if (n == 0 || n > sizeof buf) throw FolderError(GetLastError());
        std::vector<std::string> entries;
        for (const char* root = buf; *root; root += strlen(root) + 1)
            entries.push_back(Entry(root));
        return entries;
    }

    UINT DriveType(const std::string& entry) override { return GetDriveTypeA(entry.c_str()); }

    std::vector<std::string> Subfolders(const std::string& folder) override {
        const std::string base = folder.empty() || folder.back() == '\\' ? folder : folder + "\\";
        WIN32_FIND_DATAA fd;
        const QuietDriveErrors quiet;
        HANDLE h = FindFirstFileA((base + "*").c_str(), &fd);
        std::vector<std::string> out;
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            if (code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES) return out;
            throw FolderError(code);
        }
        do {
            const std::string name = fd.cFileName;
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != ".." &&
                !IsProtectedSystemFolder(fd.dwFileAttributes))
                out.push_back(base + name);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
        return out;
    }

  private:
    // Removable and optical drives are not asked for a name, so that listing the drives never
    // waits for a medium.
    static std::string Entry(const char* root) {
        const std::string drive{static_cast<char>(tolower(static_cast<unsigned char>(root[0]))), ':'};
        const UINT type = GetDriveTypeA(root);
        if (type == DRIVE_REMOVABLE || type == DRIVE_CDROM) return drive;
        return DriveListEntry(drive, type == DRIVE_REMOTE ? NetworkName(drive) : "", VolumeLabel(root));
    }

    static std::string NetworkName(const std::string& drive) {
        char name[MAX_PATH + 1] = {};
        DWORD size = sizeof name;
        return WNetGetConnectionA(drive.c_str(), name, &size) == NO_ERROR ? name : "";
    }

    static std::string VolumeLabel(const char* root) {
        char label[MAX_PATH + 1] = {};
        const QuietDriveErrors quiet;
        const BOOL ok =
            GetVolumeInformationA(root, label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0);
        return ok ? label : "";
    }
};

std::string AppTitle() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name = path;
    name = name.substr(name.find_last_of("\\/") + 1);
    return name.substr(0, name.rfind('.'));
}

} // namespace

std::unique_ptr<FolderSource> PlatformFolderSource() {
    return std::make_unique<PlatformSource>();
}

std::string DriveListEntry(const std::string& drive, const std::string& networkName,
                           const std::string& label) {
    const std::string& name = networkName.empty() ? label : networkName;
    return name.empty() ? drive : drive + " [" + name + "]";
}

int DrivePicture(UINT driveType) {
    switch (driveType) {
    case DRIVE_REMOVABLE:
        return TreeFolder::kFloppy;
    case DRIVE_NO_ROOT_DIR:
    case DRIVE_FIXED:
        return TreeFolder::kHardDisk;
    default:
        return TreeFolder::kOptical;
    }
}

TreeFolder::TreeFolder(ui::Container& parent, std::unique_ptr<FolderSource> source)
    : UserControl(parent), TreeView1(Add<ui::TreeView>("TreeView1")),
      Default(Add<ui::ImageList>("Default", 16, 0xFF00FF)), source_(std::move(source)) {
    for (const char* name : {"TREE_FLOPPY", "TREE_DISK", "TREE_CD", "TREE_FOLDER", "TREE_FOLDER_OPEN"})
        Default.Add(Skin(name));
    TreeView1.SetImageList(Default);
    TreeView1.NodeClick = [this](ui::TreeView::Node n) { m_Path = TreeView1.Key(n); };
    TreeView1.Expand = [this](ui::TreeView::Node n) { NodeOpened(n); };
    TreeView1.Collapse = [this](ui::TreeView::Node n) { NodeClosed(n); };

    LoadDrives();
    TreeView1.Move(0, 0, TreeView1.Width(), TreeView1.Height());
    if (ui::TreeView::Node first = TreeView1.Root()) TreeView1.SetExpanded(first, false);
}

void TreeFolder::AddPlaceholder(ui::TreeView::Node node) {
    TreeView1.Add(node, "", "", 0);
}

// A failure keeps the drives added before it and shows "Error: " with its number and text.
void TreeFolder::LoadDrives() {
    TreeView1.Clear();
    try {
        for (const std::string& entry : source_->DriveEntries()) {
            const std::string key{static_cast<char>(toupper(static_cast<unsigned char>(entry[0]))), ':'};
            const int picture = DrivePicture(source_->DriveType(entry));
            const std::string text = key + (entry.size() > 2 ? entry.substr(2) : "");
            AddPlaceholder(TreeView1.Add(nullptr, key, text, picture));
        }
    } catch (const ui::Error& e) {
        ui::MsgBox("Error: " + std::to_string(e.Number()) + " " + e.what(), MB_OK, AppTitle(), Hwnd());
    }
}

// The placeholder goes only after the folder could be read, so that a drive that is not ready
// keeps it and can be opened again later.
void TreeFolder::NodeOpened(ui::TreeView::Node node) {
    const std::string key = TreeView1.Key(node);
    try {
        const std::vector<std::string> entries = source_->Subfolders(key + "\\");
        const std::string prefix = key + "\\";
        TreeView1.EnsureVisible(node);
        ui::TreeView::Node first = TreeView1.FirstChild(node);
        if (first && TreeView1.Text(first).empty()) {
            TreeView1.Remove(first);
            LoadChildren(node, entries, prefix);
        }
        m_Path = key;
    } catch (const ui::Error& e) {
        if (e.Number() == ui::err::kDeviceUnavailable) TreeView1.SetExpanded(node, false);
    }
}

void TreeFolder::LoadChildren(ui::TreeView::Node node, const std::vector<std::string>& entries,
                              const std::string& prefix) {
    for (const std::string& folder : entries) {
        const std::string name = folder.size() > prefix.size() ? folder.substr(prefix.size()) : std::string();
        ui::TreeView::Node child = TreeView1.Add(node, folder, name, kFolder);
        if (!source_->Subfolders(folder).empty()) {
            AddPlaceholder(child);
            TreeView1.SetExpandedPicture(child, kFolderOpen);
        }
    }
}

void TreeFolder::NodeClosed(ui::TreeView::Node node) {
    for (int n = TreeView1.ChildCount(node); n > 0; --n)
        TreeView1.Remove(TreeView1.FirstChild(node));
    AddPlaceholder(node);
    m_Path = TreeView1.Key(node);
}

void TreeFolder::Path(const std::string& New_Path) {
    m_Path = !New_Path.empty() && New_Path.back() == '\\' ? New_Path : New_Path + "\\";
    SetPath(m_Path);
}

void TreeFolder::SetPath(const std::string& MyPath) {
    for (size_t cut = MyPath.find('\\'); cut != std::string::npos; cut = MyPath.find('\\', cut + 1)) {
        ui::TreeView::Node node = TreeView1.Find(Lower(MyPath.substr(0, cut)));
        if (!node) return;
        TreeView1.Select(node);
    }
}

void TreeFolder::OnResize() {
    TreeView1.Move(0, 0, Width(), Height());
}

} // namespace controls
