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
