// The signature check of downloaded cabinets, on the cabinets that make_test_cabinets.sh
// signed at build time, and the layout rules of a signed cabinet's digest.
#include "TestPublisher.h"
#include "UpdateTestSupport.h"
#include "platform/ByteSource.h"
#include "platform/CabinetDigest.h"
#include "platform/CabinetSignature.h"
#include "platform/CryptoHash.h"
#include "platform/SetupError.h"
#include "platform/Win32Handles.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

constexpr size_t kCbCabinet = 8; // offset of the cabinet size, also where its signature starts

void PutLe32(std::string& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// The DER element of a signed cabinet's PKCS #7 block (30 82 and a two-byte length
// here), without the padding to a multiple of 8 bytes that follows it.
std::string SignatureElement(const std::string& cabinetBytes) {
    std::string block = cabinetBytes.substr(Le32(cabinetBytes, 44), Le32(cabinetBytes, 48));
    block.resize(4 + (static_cast<uint8_t>(block[2]) << 8 | static_cast<uint8_t>(block[3])));
    return block;
}

// A signed cabinet whose signature block is its DER element followed by `padding`.
std::string WithSignaturePadding(const std::string& signedCabinet, const std::string& padding) {
    std::string element = SignatureElement(signedCabinet);
    std::string bytes = signedCabinet.substr(0, Le32(signedCabinet, kCbCabinet)) + element + padding;
    PutLe32(bytes, 48, static_cast<uint32_t>(element.size() + padding.size()));
    return bytes;
}

// The signer's signature over its signed attributes, as the cabinet's PKCS #7 block
// carries it.
std::string SignerSignature(const std::string& cabinetBytes) {
    std::string block = SignatureElement(cabinetBytes);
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

// Bytes served with each read cut to `limit` bytes, counting what is asked for.
class CountingBytes : public bytes::ByteSource {
  public:
    CountingBytes(const bytes::ByteSource& inner, size_t limit) : inner_(inner), limit_(limit) {}
    uint64_t Size() const override { return inner_.Size(); }
    size_t ReadAt(uint64_t offset, char* buffer, size_t size) const override {
        ++reads;
        largestRequest = std::max(largestRequest, size);
        size_t read = inner_.ReadAt(offset, buffer, std::min(size, limit_));
        bytesRead += read;
        return read;
    }

    mutable size_t reads = 0;
    mutable size_t largestRequest = 0;
    mutable uint64_t bytesRead = 0;

  private:
    const bytes::ByteSource& inner_;
    size_t limit_;
};

// A signed cabinet grown by `padding` zero bytes between its data and its signature,
// its header moved on to match, without holding the padding anywhere: the layout of a
// large download whose digest no longer matches.
class PaddedCabinet : public bytes::ByteSource {
  public:
    PaddedCabinet(std::string signedCabinet, uint32_t padding)
        : bytes_(std::move(signedCabinet)), end_(Le32(bytes_, kCbCabinet)), padding_(padding) {
        PutLe32(bytes_, kCbCabinet, end_ + padding);
        PutLe32(bytes_, 44, end_ + padding);
    }
    uint64_t Size() const override { return bytes_.size() + padding_; }
    size_t ReadAt(uint64_t offset, char* buffer, size_t size) const override {
        if (offset >= Size()) return 0;
        if (offset >= end_ + padding_)
            return bytes_.copy(buffer, size, static_cast<size_t>(offset - padding_));
        if (offset >= end_) {
            size_t zeros = static_cast<size_t>(std::min<uint64_t>(size, end_ + padding_ - offset));
            std::memset(buffer, 0, zeros);
            return zeros;
        }
        return bytes_.copy(buffer, static_cast<size_t>(std::min<uint64_t>(size, end_ - offset)),
                           static_cast<size_t>(offset));
    }

  private:
    std::string bytes_;
    uint64_t end_;
    uint64_t padding_;
};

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

// The check reads the cabinet in pieces and copes with reads that end early, so a
// cabinet larger than one read is verified as a whole.
TEST_F(CabinetSignatureTest, VerifiesACabinetReadInPieces) {
    const bytes::MemoryBytes whole(signed_);
    for (size_t limit : {bytes::kPieceSize, size_t{64}, size_t{7}, size_t{1}}) {
        CountingBytes pieces(whole, limit);
        EXPECT_TRUE(cabinet::IsSignedByPublisher(pieces, QV_TEST_PUBLISHER_SHA256)) << limit;
        EXPECT_GE(pieces.reads, signed_.size() / limit) << limit;
        EXPECT_LE(pieces.largestRequest, bytes::kPieceSize) << limit;
    }
    ASSERT_GT(signed_.size(), 64u);
}

TEST_F(CabinetSignatureTest, ReadsALargeCabinetInBoundedPiecesAndRefusesItsChangedDigest) {
    constexpr uint32_t kPadding = 256 * 1024 * 1024;
    const PaddedCabinet padded(signed_, kPadding);
    CountingBytes reader(padded, bytes::kPieceSize);
    EXPECT_FALSE(cabinet::IsSignedByPublisher(reader, QV_TEST_PUBLISHER_SHA256));
    EXPECT_GE(reader.bytesRead, kPadding); // it got as far as the digest
    EXPECT_LE(reader.largestRequest, bytes::kPieceSize);
}

// The bytes checked are the ones read through the handle, whatever file the path names.
TEST_F(CabinetSignatureTest, ChecksTheBytesOfTheFileItsHandleHolds) {
    const std::pair<const char*, std::string> cases[] = {
        {"the signed cabinet", signed_},
        {"the signed cabinet, one byte changed", WithContentByteChanged(signed_)},
        {"the unsigned cabinet", TestCabinet("newer.cab")},
    };
    std::string signedPath = temp / "signed.cab";
    WriteBytes(signedPath, signed_);
    for (const auto& [what, bytes] : cases) {
        std::string heldPath = temp / "held.cab";
        WriteBytes(heldPath, bytes);
        UniqueHandle held(CreateFileA(heldPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held) << what;
        EXPECT_EQ(cabinet::IsTrustedCabinet(signedPath, held.get(), QV_TEST_PUBLISHER_SHA256),
                  bytes == signed_)
            << what;
        EXPECT_EQ(cabinet::IsTrustedCabinet(heldPath, held.get(), QV_TEST_PUBLISHER_SHA256), bytes == signed_)
            << what;
    }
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

// The signature block is neither digested nor signed: after its DER element it may
// carry only the padding that signing adds, fewer than 8 zero bytes.
TEST_F(CabinetSignatureTest, TakesNothingButPaddingAfterTheSignature) {
    const std::string element = SignatureElement(signed_);
    std::vector<std::tuple<std::string, std::string, bool>> cases;
    for (size_t zeros = 0; zeros < 8; ++zeros)
        cases.emplace_back(std::to_string(zeros) + " zero bytes", std::string(zeros, '\0'), true);
    cases.insert(cases.end(), {
                                  {"8 zero bytes", std::string(8, '\0'), false},
                                  {"zero bytes up to the size limit",
                                   std::string(cabinet::kMaxSignatureSize - element.size(), '\0'), false},
                                  {"one non-zero byte", "\x01", false},
                                  {"a non-zero byte after zeros", std::string(6, '\0') + "\x80", false},
                                  {"a non-zero byte before zeros", "\xFF" + std::string(3, '\0'), false},
                                  {"the signature again", element, false},
                              });
    for (const auto& [what, padding, accepted] : cases)
        EXPECT_EQ(
            cabinet::IsSignedByPublisher(WithSignaturePadding(signed_, padding), QV_TEST_PUBLISHER_SHA256),
            accepted)
            << what;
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

// Read through a file's handle at the offsets each part lies at, over several pieces.
TEST(CabinetDigest, OfAFileReadThroughItsHandleIsTheDigestOfItsBytes) {
    const PaddedCabinet padded(TestCabinet("newer-publisher.cab"), 5 * bytes::kPieceSize / 2);
    const std::string cabinetBytes = bytes::ReadExactly(padded, 0, static_cast<size_t>(padded.Size()));
    TempFolder temp;
    WriteBytes(temp / "large.cab", cabinetBytes);
    UniqueHandle file(CreateFileA((temp / "large.cab").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    const bytes::FileBytes read(file.get());
    EXPECT_EQ(cabinet::ContentDigest(CALG_SHA_256, read), CabinetDigest(cabinetBytes));
    EXPECT_EQ(cabinet::SignatureBlock(read), cabinetBytes.substr(Le32(cabinetBytes, kCbCabinet)));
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
        {"a signature larger than any",
         [](std::string& b) {
             PutLe32(b, 48, cabinet::kMaxSignatureSize + 8);
             b.resize(Le32(b, kCbCabinet) + cabinet::kMaxSignatureSize + 8);
         }},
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
