// Whether a downloaded cabinet carries a valid signature of the trusted publisher, so
// that it may replace a built-in one.
#pragma once

#include "ByteSource.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace cabinet {

// True only when WinVerifyTrust with the generic Authenticode action (no UI, no
// revocation check) accepts the file at `path` and IsSignedByPublisher holds for the
// bytes read through `file`, that file opened so that nobody can write it while it is
// checked and used: the bytes checked are the ones used, read in pieces of bounded size
// (only the signature block is read whole, and its size is bounded). Wine's
// WinVerifyTrust (Wine 8, measured) checks no content digest and builds no chain, so
// there IsSignedByPublisher carries the decision; on Windows it repeats the platform's
// checks. Never throws: whatever cannot be checked is refused.
bool IsTrustedCabinet(const std::string& path, HANDLE file, const std::string& trustedPublisher);
// The same with `path` opened for reading, denying writers, for the check only.
bool IsTrustedCabinet(const std::string& path, const std::string& trustedPublisher);

// The checks made here on a signed cabinet's own bytes, without the platform's
// verification. True only when all of these hold:
// 1. the cabinet is laid out as CabinetDigest.h requires, and its signature block is
//    one DER element followed by at most 7 zero bytes of padding;
// 2. the SHA-256 thumbprint of the first signer's certificate, taken from the
//    certificates the signature carries, equals `trustedPublisher` (64 hexadecimal
//    digits, compared without regard to case; "" matches nothing);
// 3. the signer's signature over its signed attributes verifies with that
//    certificate's public key;
// 4. the digest in the signature's SpcIndirectDataContent, of SHA-256, -384 or -512,
//    equals the cabinet's Authenticode digest computed here, and the signer's signed
//    messageDigest attribute equals the digest of that content.
// Never throws.
bool IsSignedByPublisher(const bytes::ByteSource& file, const std::string& trustedPublisher);
bool IsSignedByPublisher(std::string_view file, const std::string& trustedPublisher);

// A certificate's SHA-256 thumbprint (of its encoded form) as 64 upper-case
// hexadecimal digits.
std::string CertificateThumbprint(std::string_view encodedCertificate);

} // namespace cabinet
