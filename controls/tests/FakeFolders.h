// A folder source for tests: drives and folders as plain data, with drives that are not ready
// and folders that cannot be listed.
#pragma once

#include "controls/TreeFolder.h"
#include "ui/Error.h"

#include <map>
#include <set>

namespace controlstest {

class FakeFolders : public controls::FolderSource {
  public:
    std::vector<std::string> drives;                         // entries as the drive list gives them
    std::map<std::string, UINT> types;                       // entry -> GetDriveTypeA answer (default fixed)
    std::map<std::string, std::vector<std::string>> folders; // "C:\" -> {"C:\Temp", ...}
    std::set<std::string> notReady;                          // folders ("E:\") whose drive is not ready
    std::set<std::string> unreadable;                        // folders whose listing fails with error 70
    int drivesFailure = 0;                                   // when set, listing the drives fails with it
    std::vector<std::string> listed;                         // every folder asked for, in order

    std::vector<std::string> DriveEntries() override {
        if (drivesFailure) throw ui::Error(drivesFailure, "Permission denied");
        return drives;
    }
    UINT DriveType(const std::string& entry) override {
        auto it = types.find(entry);
        return it == types.end() ? DRIVE_FIXED : it->second;
    }
    std::vector<std::string> Subfolders(const std::string& folder) override {
        const std::string base = folder.back() == '\\' ? folder : folder + "\\";
        listed.push_back(base);
        if (notReady.count(base)) throw ui::Error(ui::err::kDeviceUnavailable, "Device unavailable");
        if (unreadable.count(base)) throw ui::Error(70, "Permission denied");
        auto it = folders.find(base);
        return it == folders.end() ? std::vector<std::string>{} : it->second;
    }
};

// C: holds Temp (no subfolders) and Windows (with System32); D: holds a folder that cannot be
// listed between two that can; E: is not ready; F: cannot be read at all.
inline std::unique_ptr<FakeFolders> SampleFolders() {
    auto f = std::make_unique<FakeFolders>();
    f->drives = {"a:", "c: [DATA]", "d:", "e:", "f:"};
    f->types = {{"a:", DRIVE_REMOVABLE}, {"e:", DRIVE_CDROM}};
    f->folders["C:\\"] = {"C:\\Temp", "C:\\Windows"};
    f->folders["C:\\Windows\\"] = {"C:\\Windows\\System32", "C:\\Windows\\Fonts"};
    f->folders["C:\\Windows\\System32\\"] = {"C:\\Windows\\System32\\drivers"};
    f->folders["D:\\"] = {"D:\\One", "D:\\Locked", "D:\\Three"};
    f->notReady = {"E:\\"};
    f->unreadable = {"D:\\Locked\\", "F:\\"};
    return f;
}

} // namespace controlstest
