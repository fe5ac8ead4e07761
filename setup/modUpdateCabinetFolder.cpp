#include "modUpdateCabinetFolder.h"

#include "modDeclarate.h"
#include "platform/FileSystem.h"
#include "platform/PrivateFolder.h"
#include "platform/SetupError.h"

namespace modUpdate {

namespace {

struct HeldFolder {
    std::string path; // without a final "\"
    UniqueHandle handle;
};

HeldFolder& Held() {
    static HeldFolder folder;
    return folder;
}

} // namespace

std::string CabinetFolderParent() {
    char windows[MAX_PATH];
    const UINT n = GetSystemWindowsDirectoryA(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return "";
    return std::string(windows, n) + "\\Temp\\";
}

bool MakeCabinetFolder(const std::string& parent) {
    RemoveCabinetFolder();
    std::string folder = parent + "QTV-";
    try {
        if (parent.empty()) throw SetupError(ERROR_PATH_NOT_FOUND); // never a folder of the current one
        folder = parent + privatefolder::RandomName("QTV-");
        UniqueHandle handle = privatefolder::Create(folder);
        Held() = {folder, std::move(handle)};
        return true;
    } catch (const SetupError& e) {
        modDeclarate::ShowError("Error in CreateDirectory():" + folder, e.Number(), e.Description());
        return false;
    }
}

std::string CabinetFolder() {
    return CabinetFolderHeld() ? Held().path + "\\" : "";
}

bool CabinetFolderHeld() {
    return static_cast<bool>(Held().handle);
}

void RemoveCabinetFolder() {
    HeldFolder folder = std::move(Held());
    Held() = {};
    if (!folder.handle) return;
    folder.handle.reset();
    try {
        fso::DeleteFolder(folder.path, true);
    } catch (const SetupError&) {
    }
}

} // namespace modUpdate
