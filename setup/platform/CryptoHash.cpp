#include "CryptoHash.h"

#include "SetupError.h"

namespace crypto {

Hash::Hash(ALG_ID algorithm) {
    if (!CryptAcquireContextA(&provider_, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
        RaiseLastError();
    if (!CryptCreateHash(provider_, algorithm, 0, 0, &hash_)) {
        SetupError error(static_cast<int32_t>(GetLastError()));
        CryptReleaseContext(provider_, 0);
        throw error;
    }
}

Hash::~Hash() {
    CryptDestroyHash(hash_);
    CryptReleaseContext(provider_, 0);
}

void Hash::Add(std::string_view bytes) {
    if (!CryptHashData(hash_, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                       0))
        RaiseLastError();
}

std::string Hash::Finish() {
    DWORD size = 0;
    DWORD sizeSize = sizeof size;
    if (!CryptGetHashParam(hash_, HP_HASHSIZE, reinterpret_cast<BYTE*>(&size), &sizeSize, 0))
        RaiseLastError();
    std::string digest(size, '\0');
    if (!CryptGetHashParam(hash_, HP_HASHVAL, reinterpret_cast<BYTE*>(digest.data()), &size, 0))
        RaiseLastError();
    digest.resize(size);
    return digest;
}

std::string Digest(ALG_ID algorithm, const std::vector<std::string_view>& parts) {
    Hash hash(algorithm);
    for (std::string_view part : parts)
        hash.Add(part);
    return hash.Finish();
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
