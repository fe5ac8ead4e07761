// The installation step's working folder for the library cabinets, made anew each time.
#include "modInstalacion.h"

#include "modSystem.h"
#include "modUpdateCabinetRecord.h"
#include "platform/SetupError.h"

#include <aclapi.h>
#include <sddl.h>

#include <memory>

namespace modInstalacion {

namespace {

struct LocalFreeDeleter {
    void operator()(void* p) const { LocalFree(p); }
};

std::string WithoutFinalBackslash(const std::string& folder) {
    return !folder.empty() && folder.back() == '\\' ? folder.substr(0, folder.size() - 1) : folder;
}

} // namespace

UniqueHandle MakeWorkFolder(const std::string& folder) {
    const std::string path = WithoutFinalBackslash(folder);
    modSystem::RemoveDirectory(path, true);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kWorkFolderAccess, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return {};
    std::unique_ptr<void, LocalFreeDeleter> owned(descriptor);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    // Fails when anything stands there still: a folder that was not made here is not used.
    if (!CreateDirectoryA(path.c_str(), &attributes)) return {};
    try {
        return modUpdate::HoldFolder(path);
    } catch (const SetupError&) {
        return {};
    }
}

std::string FolderAccess(const std::string& folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(WithoutFinalBackslash(folder).c_str(), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr,
                              &descriptor) != ERROR_SUCCESS)
        return "";
    std::unique_ptr<void, LocalFreeDeleter> owned(descriptor);
    char* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1,
                                                              DACL_SECURITY_INFORMATION, &text, nullptr))
        return "";
    std::unique_ptr<void, LocalFreeDeleter> ownedText(text);
    return text;
}

} // namespace modInstalacion
