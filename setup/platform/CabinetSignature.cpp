#include "CabinetSignature.h"

#include "AnsiText.h"
#include "CabinetDigest.h"
#include "CryptoHash.h"
#include "SetupError.h"
#include "Win32Handles.h"

#include <softpub.h>
#include <wintrust.h>

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace cabinet {

namespace {

// The platform's Authenticode verification of a file (no UI, no revocation check).
class TrustVerification {
  public:
    explicit TrustVerification(const std::string& path) : path_(Wide(path)) {
        file_.cbStruct = sizeof file_;
        file_.pcwszFilePath = path_.c_str();
        data_.cbStruct = sizeof data_;
        data_.dwUIChoice = WTD_UI_NONE;
        data_.fdwRevocationChecks = WTD_REVOKE_NONE;
        data_.dwUnionChoice = WTD_CHOICE_FILE;
        data_.pFile = &file_;
        data_.dwStateAction = WTD_STATEACTION_VERIFY;
        data_.dwProvFlags = WTD_REVOCATION_CHECK_NONE;
        result_ = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
    }
    ~TrustVerification() {
        data_.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
    }
    TrustVerification(const TrustVerification&) = delete;
    TrustVerification& operator=(const TrustVerification&) = delete;

    bool Accepted() const { return result_ == ERROR_SUCCESS; }

  private:
    static std::wstring Wide(const std::string& text) {
        int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
        std::wstring wide(n, L'\0');
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
        return wide;
    }

    std::wstring path_;
    GUID action_ = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_FILE_INFO file_ = {};
    WINTRUST_DATA data_ = {};
    LONG result_;
};

struct LocalFreeDeleter {
    void operator()(void* p) const { LocalFree(p); }
};
template <typename T> using Decoded = std::unique_ptr<T, LocalFreeDeleter>;

template <typename T> Decoded<T> Decode(LPCSTR structType, std::string_view encoded) {
    void* decoded = nullptr;
    DWORD size = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, structType,
                             reinterpret_cast<const BYTE*>(encoded.data()),
                             static_cast<DWORD>(encoded.size()), CRYPT_DECODE_ALLOC_FLAG, nullptr, &decoded,
                             &size))
        RaiseLastError();
    return Decoded<T>(static_cast<T*>(decoded));
}

std::string MessageParam(HCRYPTMSG message, DWORD type) {
    DWORD size = 0;
    if (!CryptMsgGetParam(message, type, 0, nullptr, &size)) RaiseLastError();
    std::string value(size, '\0');
    if (!CryptMsgGetParam(message, type, 0, value.data(), &size)) RaiseLastError();
    value.resize(size);
    return value;
}

std::string_view View(const CRYPT_DATA_BLOB& blob) {
    return {reinterpret_cast<const char*>(blob.pbData), blob.cbData};
}

// The header and contents lengths of the DER element at the start of `bytes`;
// nullopt when they do not fit in `bytes`.
std::optional<std::pair<size_t, size_t>> DerLengths(std::string_view bytes) {
    if (bytes.size() < 2) return std::nullopt;
    size_t length = static_cast<uint8_t>(bytes[1]);
    size_t header = 2;
    if (length & 0x80) {
        size_t lengthBytes = length & 0x7F;
        if (lengthBytes == 0 || lengthBytes > 4 || bytes.size() < 2 + lengthBytes) return std::nullopt;
        length = 0;
        for (size_t i = 0; i < lengthBytes; ++i)
            length = length << 8 | static_cast<uint8_t>(bytes[2 + i]);
        header += lengthBytes;
    }
    if (bytes.size() - header < length) return std::nullopt;
    return std::pair{header, length};
}

// The contents octets of one DER element: what PKCS #7 digests of a signed content
// whose type is not plain data. "" when `element` is not exactly one element.
std::string_view DerContents(std::string_view element) {
    auto lengths = DerLengths(element);
    if (!lengths || lengths->first + lengths->second != element.size()) return {};
    return element.substr(lengths->first);
}

struct CryptMsgTraits {
    using Type = HCRYPTMSG;
    static Type Invalid() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) { CryptMsgClose(h); }
};

struct CertStoreTraits {
    using Type = HCERTSTORE;
    static Type Invalid() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) { CertCloseStore(h, 0); }
};

struct CertificateTraits {
    using Type = PCCERT_CONTEXT;
    static Type Invalid() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) { CertFreeCertificateContext(h); }
};

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

// Signing pads the block after its DER element to a multiple of 8 bytes. The block is
// neither digested nor signed, so nothing but that padding may follow the element.
constexpr size_t kMaxPadding = 7;

// The signature block's one DER element, without its padding.
std::string_view SignatureElement(std::string_view block) {
    auto lengths = DerLengths(block);
    if (!lengths) throw SetupError(ERROR_INVALID_DATA, "the signature is not one DER element");
    size_t size = lengths->first + lengths->second;
    std::string_view padding = block.substr(size);
    if (padding.size() > kMaxPadding || padding.find_first_not_of('\0') != std::string_view::npos)
        throw SetupError(ERROR_INVALID_DATA, "the signature is followed by more than its padding");
    return block.substr(0, size);
}

// The PKCS #7 signed message of the signature block.
UniqueResource<CryptMsgTraits> DecodeSignature(std::string_view block) {
    std::string_view element = SignatureElement(block);
    UniqueResource<CryptMsgTraits> message(CryptMsgOpenToDecode(kEncoding, 0, 0, 0, nullptr, nullptr));
    if (!message) RaiseLastError();
    if (!CryptMsgUpdate(message.get(), reinterpret_cast<const BYTE*>(element.data()),
                        static_cast<DWORD>(element.size()), TRUE))
        RaiseLastError();
    return message;
}

// The first signer's certificate, from the certificates that the message carries.
UniqueResource<CertificateTraits> SignerCertificate(HCRYPTMSG message) {
    UniqueResource<CertStoreTraits> store(CertOpenStore(CERT_STORE_PROV_MSG, kEncoding, 0, 0, message));
    if (!store) RaiseLastError();
    std::string signer = MessageParam(message, CMSG_SIGNER_CERT_INFO_PARAM);
    UniqueResource<CertificateTraits> certificate(CertGetSubjectCertificateFromStore(
        store.get(), kEncoding, reinterpret_cast<CERT_INFO*>(signer.data())));
    if (!certificate) RaiseLastError();
    return certificate;
}

// The first signer's signature over its signed attributes, checked with the public
// key of `certificate`.
bool SignerSignatureMatches(HCRYPTMSG message, PCCERT_CONTEXT certificate) {
    CMSG_CTRL_VERIFY_SIGNATURE_EX_PARA verify{};
    verify.cbSize = sizeof verify;
    verify.dwSignerIndex = 0;
    verify.dwSignerType = CMSG_VERIFY_SIGNER_CERT;
    verify.pvSigner = const_cast<CERT_CONTEXT*>(certificate);
    return CryptMsgControl(message, 0, CMSG_CTRL_VERIFY_SIGNATURE_EX, &verify);
}

// The signer's signed messageDigest attribute is the digest of the content, so the
// content's own digest of the cabinet is bound to the signature.
bool SignedAttributeMatches(HCRYPTMSG message, std::string_view content) {
    std::string signerBytes = MessageParam(message, CMSG_SIGNER_INFO_PARAM);
    auto* signer = reinterpret_cast<const CMSG_SIGNER_INFO*>(signerBytes.data());
    ALG_ID algorithm = crypto::StrongDigestAlgorithm(signer->HashAlgorithm.pszObjId);
    std::string_view contents = DerContents(content);
    if (!algorithm || contents.empty()) return false;
    for (DWORD i = 0; i < signer->AuthAttrs.cAttr; ++i) {
        const CRYPT_ATTRIBUTE& attribute = signer->AuthAttrs.rgAttr[i];
        if (std::string_view(attribute.pszObjId) != szOID_PKCS_9_MESSAGE_DIGEST || attribute.cValue != 1)
            continue;
        auto digest = Decode<CRYPT_DATA_BLOB>(X509_OCTET_STRING, View(attribute.rgValue[0]));
        return View(*digest) == crypto::Digest(algorithm, {contents});
    }
    return false;
}

bool CabinetDigestMatches(std::string_view content, const bytes::ByteSource& file) {
    auto indirect = Decode<SPC_INDIRECT_DATA_CONTENT>(SPC_INDIRECT_DATA_CONTENT_STRUCT, content);
    ALG_ID algorithm = crypto::StrongDigestAlgorithm(indirect->DigestAlgorithm.pszObjId);
    return algorithm && View(indirect->Digest) == ContentDigest(algorithm, file);
}

bool DigestsMatch(HCRYPTMSG message, const bytes::ByteSource& file) {
    std::string contentType = MessageParam(message, CMSG_INNER_CONTENT_TYPE_PARAM);
    if (std::string_view(contentType.c_str()) != SPC_INDIRECT_DATA_OBJID) return false;
    std::string content = MessageParam(message, CMSG_CONTENT_PARAM);
    return SignedAttributeMatches(message, content) && CabinetDigestMatches(content, file);
}

} // namespace

std::string CertificateThumbprint(std::string_view encodedCertificate) {
    return crypto::Hex(crypto::Digest(CALG_SHA_256, {encodedCertificate}));
}

bool IsSignedByPublisher(const bytes::ByteSource& file, const std::string& trustedPublisher) {
    try {
        std::string block = SignatureBlock(file);
        auto message = DecodeSignature(block);
        auto signer = SignerCertificate(message.get());
        std::string_view encoded(reinterpret_cast<const char*>(signer.get()->pbCertEncoded),
                                 signer.get()->cbCertEncoded);
        return CertificateThumbprint(encoded) == ansi::UCase(trustedPublisher) &&
               SignerSignatureMatches(message.get(), signer.get()) && DigestsMatch(message.get(), file);
    } catch (const SetupError&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool IsSignedByPublisher(std::string_view file, const std::string& trustedPublisher) {
    return IsSignedByPublisher(bytes::MemoryBytes(file), trustedPublisher);
}

bool IsTrustedCabinet(const std::string& path, HANDLE file, const std::string& trustedPublisher) {
    try {
        if (!TrustVerification(path).Accepted()) return false;
    } catch (const std::bad_alloc&) { // the path's wide form
        return false;
    }
    return IsSignedByPublisher(bytes::FileBytes(file), trustedPublisher);
}

bool IsTrustedCabinet(const std::string& path, const std::string& trustedPublisher) {
    UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && IsTrustedCabinet(path, file.get(), trustedPublisher);
}

} // namespace cabinet
