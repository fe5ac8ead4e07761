// Whether a downloaded cabinet carries a valid signature of the trusted publisher, so
// that it may replace a built-in one.
#pragma once

#include <string>
#include <string_view>

namespace cabinet {

// True only when all of these hold for the file at `path`:
// 1. WinVerifyTrust with the generic Authenticode action (no UI, no revocation check)
//    accepts it;
// 2. the SHA-256 thumbprint of the signer's certificate equals `trustedPublisher`
//    (64 hexadecimal digits, compared without regard to case; "" matches nothing);
// 3. the digest in the signature's SpcIndirectDataContent, of SHA-256, -384 or -512,
//    equals the cabinet's Authenticode digest computed here (CabinetDigest.h), and the
//    signer's signed messageDigest attribute equals the digest of that content.
// Wine's WinVerifyTrust (Wine 8, measured) checks neither part of 3 and builds no
// chain, so there 2 and 3 carry the decision; on Windows they repeat its checks.
// Never throws: whatever cannot be checked is refused.
bool IsTrustedCabinet(const std::string& path, const std::string& trustedPublisher);

// A certificate's SHA-256 thumbprint (of its encoded form) as 64 upper-case
// hexadecimal digits.
std::string CertificateThumbprint(std::string_view encodedCertificate);

} // namespace cabinet
