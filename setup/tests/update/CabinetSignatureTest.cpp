// The signature check of downloaded cabinets, on the cabinets that make_test_cabinets.sh
// signed at build time, and the layout rules of a signed cabinet's digest.
#include "TestPublisher.h"
#include "UpdateTestSupport.h"
#include "platform/CabinetDigest.h"
#include "platform/CabinetSignature.h"
#include "platform/CryptoHash.h"
#include "platform/SetupError.h"

namespace {

constexpr size_t kCbCabinet = 8; // offset of the cabinet size, also where its signature starts

void PutLe32(std::string& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// The signer's signature over its signed attributes, as the cabinet's PKCS #7 block
// carries it. The block is padded to a multiple of 8 bytes after its DER element
// (30 82 and a two-byte length here).
std::string SignerSignature(const std::string& cabinetBytes) {
    std::string block = cabinetBytes.substr(Le32(cabinetBytes, 44), Le32(cabinetBytes, 48));
    block.resize(4 + (static_cast<uint8_t>(block[2]) << 8 | static_cast<uint8_t>(block[3])));
    HCRYPTMSG message =
        CryptMsgOpenToDecode(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0, 0, 0, nullptr, nullptr);
    std::string info(16384, '\0');
    DWORD size = static_cast<DWORD>(info.size());
    bool read = message &&
                CryptMsgUpdate(message, reinterpret_cast<const BYTE*>(block.data()),
                               static_cast<DWORD>(block.size()), TRUE) &&
                CryptMsgGetParam(message, CMSG_SIGNER_INFO_PARAM, 0, info.data(), &size);
    if (message) CryptMsgClose(message);
    if (!read) return {};
    const CRYPT_DATA_BLOB& signature = reinterpret_cast<const CMSG_SIGNER_INFO*>(info.data())->EncryptedHash;
    return {reinterpret_cast<const char*>(signature.pbData), signature.cbData};
}

std::string CabinetDigest(const std::string& bytes) {
    return crypto::Digest(CALG_SHA_256, cabinet::DigestedParts(bytes));
}

class CabinetSignatureTest : public ::testing::Test {
  protected:
    bool Trusted(const std::string& bytes, const std::string& publisher = QV_TEST_PUBLISHER_SHA256) {
        std::string path = temp / ("cabinet" + std::to_string(files_++) + ".cab");
        WriteBytes(path, bytes);
        return cabinet::IsTrustedCabinet(path, publisher);
    }

    TempFolder temp;
    const std::string signed_ = TestCabinet("newer-publisher.cab");

  private:
    int files_ = 0;
};

TEST_F(CabinetSignatureTest, TrustsTheTrustedPublishersCabinet) {
    EXPECT_TRUE(Trusted(signed_));
    std::string lowerCase = QV_TEST_PUBLISHER_SHA256;
    for (char& c : lowerCase)
        c = static_cast<char>(tolower(c));
    EXPECT_TRUE(Trusted(signed_, lowerCase));
}

TEST_F(CabinetSignatureTest, RefusesEveryOtherCabinet) {
    const std::pair<const char*, std::string> cases[] = {
        {"unsigned", TestCabinet("newer.cab")},
        {"another publisher of the same root", TestCabinet("newer-other.cab")},
        {"self-signed in the publisher's name", TestCabinet("newer-self.cab")},
        {"signed, then one byte changed", WithContentByteChanged(signed_)},
        {"an HTML error page", "<html><head><title>404</title></head><body><h1>404</h1></body></html>\n"},
        {"an empty file", ""},
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_FALSE(Trusted(bytes)) << what;
}

TEST_F(CabinetSignatureTest, TrustsNoCabinetWithoutATrustedPublisher) {
    EXPECT_FALSE(Trusted(signed_, ""));
    EXPECT_FALSE(Trusted(signed_, cabinet::CertificateThumbprint("another certificate")));
}

TEST_F(CabinetSignatureTest, RefusesAMissingFile) {
    EXPECT_FALSE(cabinet::IsTrustedCabinet(temp / "missing.cab", QV_TEST_PUBLISHER_SHA256));
}

TEST_F(CabinetSignatureTest, RefusesChangedContentWhoseDigestWasChangedToMatch) {
    std::string changed = WithContentByteChanged(signed_);
    size_t digestAt = changed.find(CabinetDigest(signed_));
    ASSERT_NE(digestAt, std::string::npos);
    changed.replace(digestAt, 32, CabinetDigest(changed));
    EXPECT_FALSE(Trusted(changed));
}

// The content digest and the signed messageDigest attribute still match: only the
// signer's signature over the signed attributes shows the change. Wine's own
// verification refuses it as well, so the check made here is also tested alone.
TEST_F(CabinetSignatureTest, RefusesASignatureWhoseBytesWereChanged) {
    ASSERT_TRUE(cabinet::IsSignedByPublisher(signed_, QV_TEST_PUBLISHER_SHA256));
    std::string signature = SignerSignature(signed_);
    ASSERT_EQ(signature.size(), 256u); // RSA-2048
    size_t at = signed_.find(signature);
    ASSERT_NE(at, std::string::npos);
    for (size_t offset : {size_t{0}, signature.size() / 2, signature.size() - 1}) {
        std::string damaged = signed_;
        damaged[at + offset] ^= 0x01;
        EXPECT_FALSE(cabinet::IsSignedByPublisher(damaged, QV_TEST_PUBLISHER_SHA256))
            << "signature byte " << offset;
        EXPECT_FALSE(Trusted(damaged)) << "signature byte " << offset;
    }
}

TEST_F(CabinetSignatureTest, TheDigestLeavesOutOnlyTheFieldsThatSigningChanges) {
    const std::pair<size_t, bool> cases[] = {
        {4, true},   // reserved1
        {34, true},  // iCabinet
        {20, false}, // reserved3
        {32, false}, // setID
        {57, false}, // the digested part of the reserve
    };
    for (const auto& [offset, trusted] : cases) {
        std::string changed = signed_;
        changed[offset] ^= 0x01;
        EXPECT_EQ(Trusted(changed), trusted) << "byte " << offset;
    }
}

TEST(CabinetDigest, IsTheDigestThatTheSignatureCarries) {
    std::string bytes = TestCabinet("newer-publisher.cab");
    uint32_t cabinetSize = Le32(bytes, kCbCabinet);
    EXPECT_EQ(cabinet::DigestedParts(bytes),
              (std::vector<std::string_view>{std::string_view(bytes).substr(0, 4),
                                             std::string_view(bytes).substr(8, 26),
                                             std::string_view(bytes).substr(56, cabinetSize - 56)}));
    EXPECT_GT(bytes.find(CabinetDigest(bytes)), cabinetSize);
}

TEST(CabinetDigest, RefusesLayoutsOtherThanASignedSingleCabinet) {
    const std::string bytes = TestCabinet("newer-publisher.cab");
    const std::pair<const char*, void (*)(std::string&)> cases[] = {
        {"no cabinet", [](std::string& b) { b[0] = 'X'; }},
        {"no reserve", [](std::string& b) { b[30] = 0; }},
        {"part of a set", [](std::string& b) { b[30] |= 0x01; }},
        {"a reserve of another size", [](std::string& b) { b[36] = 24; }},
        {"a per-folder reserve", [](std::string& b) { b[38] = 4; }},
        {"a per-data-block reserve", [](std::string& b) { b[39] = 4; }},
        {"bytes after the signature", [](std::string& b) { b += '\0'; }},
        {"signature elsewhere", [](std::string& b) { PutLe32(b, 44, Le32(b, 44) + 1); }},
        {"signature past the end", [](std::string& b) { PutLe32(b, 48, Le32(b, 48) + 1); }},
        {"no signature", [](std::string& b) { PutLe32(b, 48, 0); }},
        {"first file elsewhere", [](std::string& b) { PutLe32(b, 16, Le32(b, 16) + 8); }},
        {"header cut short", [](std::string& b) { b.resize(59); }},
    };
    for (const auto& [what, damage] : cases) {
        std::string damaged = bytes;
        damage(damaged);
        EXPECT_THROW(cabinet::DigestedParts(damaged), SetupError) << what;
    }
}

} // namespace
