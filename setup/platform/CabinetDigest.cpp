#include "CabinetDigest.h"

#include "CryptoHash.h"
#include "SetupError.h"

#include <cstdint>

namespace cabinet {

namespace {

constexpr size_t kCbCabinet = 8;
constexpr size_t kCoffFiles = 16;
constexpr size_t kCFolders = 26;
constexpr size_t kFlags = 30;
constexpr size_t kICabinet = 34;
constexpr size_t kCbCFHeader = 36;
constexpr size_t kCbCFFolder = 38;
constexpr size_t kCbCFData = 39;
constexpr size_t kSignatureOffset = 44;
constexpr size_t kSignatureSize = 48;
constexpr size_t kDigestedReserve = 56;
constexpr size_t kFolderEntrySize = 8;
constexpr uint16_t kReserveSize = 20;
constexpr uint16_t kFlagPrevCabinet = 0x0001;
constexpr uint16_t kFlagNextCabinet = 0x0002;
constexpr uint16_t kFlagReservePresent = 0x0004;
static_assert(kSignedHeaderSize == kCbCFHeader + 4 + kReserveSize);

uint32_t Read(std::string_view file, size_t offset, size_t size) {
    uint32_t value = 0;
    for (size_t i = size; i-- > 0;)
        value = value << 8 | static_cast<uint8_t>(file[offset + i]);
    return value;
}

[[noreturn]] void Refuse() {
    throw SetupError(ERROR_INVALID_DATA, "not a signed single cabinet");
}

// The layout, once the header is known to describe a signed single cabinet without
// per-folder or per-data-block reserve: a per-data-block reserve is not digested, yet
// it changes how every data block is read.
SignedLayout CheckedLayout(std::string_view header, uint64_t fileSize) {
    if (header.size() < kSignedHeaderSize || header.substr(0, 4) != "MSCF") Refuse();
    uint16_t flags = static_cast<uint16_t>(Read(header, kFlags, 2));
    if (!(flags & kFlagReservePresent) || (flags & (kFlagPrevCabinet | kFlagNextCabinet))) Refuse();
    if (Read(header, kCbCFHeader, 2) != kReserveSize || Read(header, kCbCFFolder, 1) != 0 ||
        Read(header, kCbCFData, 1) != 0)
        Refuse();

    uint64_t cabinetSize = Read(header, kCbCabinet, 4);
    uint64_t firstFile = Read(header, kCoffFiles, 4);
    uint64_t signatureSize = Read(header, kSignatureSize, 4);
    uint64_t foldersEnd = kSignedHeaderSize + kFolderEntrySize * Read(header, kCFolders, 2);
    // Nothing may follow the signature: bytes there would be neither digested nor signed.
    if (Read(header, kSignatureOffset, 4) != cabinetSize || firstFile != foldersEnd ||
        cabinetSize < firstFile || signatureSize == 0 || signatureSize > kMaxSignatureSize ||
        cabinetSize + signatureSize != fileSize)
        Refuse();
    return {{Span{0, 4}, Span{kCbCabinet, kICabinet - kCbCabinet},
             Span{kDigestedReserve, cabinetSize - kDigestedReserve}},
            Span{cabinetSize, signatureSize}};
}

} // namespace

SignedLayout CheckedLayout(const bytes::ByteSource& file) {
    uint64_t size = file.Size();
    if (size < kSignedHeaderSize) Refuse();
    return CheckedLayout(bytes::ReadExactly(file, 0, kSignedHeaderSize), size);
}

std::vector<std::string_view> DigestedParts(std::string_view file) {
    std::vector<std::string_view> parts;
    for (const Span& part : CheckedLayout(file, file.size()).digested)
        parts.push_back(file.substr(part.offset, part.size));
    return parts;
}

std::string ContentDigest(ALG_ID algorithm, const bytes::ByteSource& file) {
    SignedLayout layout = CheckedLayout(file);
    crypto::Hash hash(algorithm);
    for (const Span& part : layout.digested)
        bytes::ForEachPiece(file, part.offset, part.size,
                            [&hash](std::string_view piece) { hash.Add(piece); });
    return hash.Finish();
}

std::string SignatureBlock(const bytes::ByteSource& file) {
    Span signature = CheckedLayout(file).signature;
    return bytes::ReadExactly(file, signature.offset, static_cast<size_t>(signature.size));
}

} // namespace cabinet
