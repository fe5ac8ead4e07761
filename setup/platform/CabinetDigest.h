// The parts of a signed cabinet that its Authenticode digest covers.
//
// A signed cabinet carries a 20-byte reserve in its header that says where its
// PKCS #7 signature lies: right after the cabinet's own bytes (cbCabinet). The digest
// is taken over the cabinet less the fields that signing changes:
//
//   offset        size  field                                  digested
//   0             4     signature "MSCF"                        yes
//   4             4     reserved1                               no
//   8             4     cbCabinet (= offset of the signature)   yes
//   12            4     reserved2                               yes
//   16            4     coffFiles (first CFFILE)                yes
//   20            6     reserved3, versionMinor, versionMajor   yes
//   26            2     cFolders                                yes
//   28            2     cFiles                                  yes
//   30            2     flags (RESERVE_PRESENT; no PREV, NEXT)  yes
//   32            2     setID                                   yes
//   34            2     iCabinet                                no
//   36            2     cbCFHeader = 20                         no
//   38            1     cbCFFolder = 0                          no
//   39            1     cbCFData = 0                            no
//   40            4     reserve: 0x00100000                     no
//   44            4     reserve: signature offset = cbCabinet   no
//   48            4     reserve: signature size                 no
//   52            4     reserve                                 no
//   56            4     reserve                                 yes
//   60            8 x cFolders  CFFOLDER entries                yes
//   coffFiles     to cbCabinet: CFFILE entries, CFDATA blocks   yes
//   cbCabinet     signature size: the PKCS #7 signature         no
//                 (one DER element, then at most 7 zero bytes of padding);
//                 the file ends here
//
// Only single cabinets (no previous or next cabinet) without per-folder or per-data-
// block reserve are taken: the payload cabinets are such, and every other layout is
// refused. The fields left out of the digest can therefore change nothing else. The
// signature, unlike the cabinet, is read whole, so its size is bounded.
#pragma once

#include "ByteSource.h"

#include <windows.h>
#include <wincrypt.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cabinet {

inline constexpr size_t kSignedHeaderSize = 60; // header with its 20-byte reserve
// Far more than a signature with its certificates and a countersignature needs.
inline constexpr uint32_t kMaxSignatureSize = 1024 * 1024;

struct Span {
    uint64_t offset;
    uint64_t size;
};

// Where the digested parts and the signature of a signed cabinet lie.
struct SignedLayout {
    std::array<Span, 3> digested;
    Span signature;
};

// The layout of `file`, from its header and size. Throws SetupError (ERROR_INVALID_DATA)
// when `file` is not a signed single cabinet laid out as above, any offset or size points
// outside it or its signature is larger than kMaxSignatureSize.
SignedLayout CheckedLayout(const bytes::ByteSource& file);

// The digested parts of `file`, in order, as views into it; checked as CheckedLayout does.
std::vector<std::string_view> DigestedParts(std::string_view file);

// The `algorithm` digest of the digested parts of `file`, read in pieces; checked as
// CheckedLayout does. Throws SetupError also when it cannot be read or computed.
std::string ContentDigest(ALG_ID algorithm, const bytes::ByteSource& file);

// The signature block of `file` (cbCabinet to the end); checked as CheckedLayout does.
std::string SignatureBlock(const bytes::ByteSource& file);

} // namespace cabinet
