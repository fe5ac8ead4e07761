#include "PrivateFolder.h"

#include "CryptoHash.h"
#include "Links.h"
#include "SetupError.h"

#include <aclapi.h>
#include <sddl.h>
#include <wincrypt.h>

#include <memory>

namespace privatefolder {

namespace {

struct LocalFreeDeleter {
    void operator()(void* p) const { LocalFree(p); }
};

std::string WithoutFinalBackslash(const std::string& folder) {
    return !folder.empty() && folder.back() == '\\' ? folder.substr(0, folder.size() - 1) : folder;
}

} // namespace

UniqueHandle Create(const std::string& folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kAccess, SDDL_REVISION_1, &descriptor, nullptr))
        RaiseLastError();
    std::unique_ptr<void, LocalFreeDeleter> owned(descriptor);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    if (!CreateDirectoryA(folder.c_str(), &attributes)) RaiseLastError();
    return Hold(folder);
}

UniqueHandle Hold(const std::string& folder) {
    const std::wstring path = links::Wide(folder);
    UniqueHandle held = links::OpenUnfollowed(path, GENERIC_READ);
    const bool plainFolder = !links::IsLink(path, held.get(), nullptr) &&
                             (links::HandleAttributes(held.get()) & FILE_ATTRIBUTE_DIRECTORY);
    if (!plainFolder) throw SetupError(ERROR_DIRECTORY);
    return held;
}

std::string Access(const std::string& folder) {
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

std::string RandomName(const std::string& stem) {
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
        RaiseLastError();
    BYTE bytes[16];
    const bool made = CryptGenRandom(provider, sizeof bytes, bytes);
    const DWORD error = GetLastError();
    CryptReleaseContext(provider, 0);
    if (!made) throw SetupError(static_cast<int32_t>(error));
    return stem + crypto::Hex({reinterpret_cast<const char*>(bytes), sizeof bytes});
}

} // namespace privatefolder
