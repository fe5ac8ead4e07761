// Digests with the platform's CryptoAPI.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <string>
#include <string_view>
#include <vector>

namespace crypto {

// A digest taken over bytes handed in piece by piece.
class Hash {
  public:
    // Throws SetupError when the platform cannot compute `algorithm`.
    explicit Hash(ALG_ID algorithm);
    ~Hash();
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    void Add(std::string_view bytes);
    // The digest of everything added; the object is spent afterwards.
    std::string Finish();

  private:
    HCRYPTPROV provider_ = 0;
    HCRYPTHASH hash_ = 0;
};

// The digest of `parts` taken one after the other with `algorithm` (CALG_SHA_256 and
// the like). Throws SetupError when the platform cannot compute it.
std::string Digest(ALG_ID algorithm, const std::vector<std::string_view>& parts);

// The digest algorithm that an object identifier names, when it is one of SHA-256,
// SHA-384 and SHA-512; 0 for any other (weaker or unknown) algorithm.
ALG_ID StrongDigestAlgorithm(const char* objectId);

// Bytes as upper-case hexadecimal digits, two per byte, without separators.
std::string Hex(std::string_view bytes);

} // namespace crypto
