#include "CryptoHash.h"

#include "SetupError.h"
#include "Win32Handles.h"

namespace crypto {

namespace {

struct CryptProviderTraits {
    using Type = HCRYPTPROV;
    static Type Invalid() { return 0; }
    static bool IsValid(Type h) { return h != 0; }
    static void Close(Type h) { CryptReleaseContext(h, 0); }
};

struct CryptHashTraits {
    using Type = HCRYPTHASH;
    static Type Invalid() { return 0; }
    static bool IsValid(Type h) { return h != 0; }
    static void Close(Type h) { CryptDestroyHash(h); }
};

} // namespace

std::string Digest(ALG_ID algorithm, const std::vector<std::string_view>& parts) {
    UniqueResource<CryptProviderTraits> provider;
    if (!CryptAcquireContextA(provider.out(), nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
        RaiseLastError();
    UniqueResource<CryptHashTraits> hash;
    if (!CryptCreateHash(provider.get(), algorithm, 0, 0, hash.out())) RaiseLastError();
    for (std::string_view part : parts)
        if (!CryptHashData(hash.get(), reinterpret_cast<const BYTE*>(part.data()),
                           static_cast<DWORD>(part.size()), 0))
            RaiseLastError();
    DWORD size = 0;
    DWORD sizeSize = sizeof size;
    if (!CryptGetHashParam(hash.get(), HP_HASHSIZE, reinterpret_cast<BYTE*>(&size), &sizeSize, 0))
        RaiseLastError();
    std::string digest(size, '\0');
    if (!CryptGetHashParam(hash.get(), HP_HASHVAL, reinterpret_cast<BYTE*>(digest.data()), &size, 0))
        RaiseLastError();
    digest.resize(size);
    return digest;
}

ALG_ID StrongDigestAlgorithm(const char* objectId) {
    ALG_ID algorithm = objectId ? CertOIDToAlgId(objectId) : 0;
    bool strong = algorithm == CALG_SHA_256 || algorithm == CALG_SHA_384 || algorithm == CALG_SHA_512;
    return strong ? algorithm : 0;
}

std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

} // namespace crypto
