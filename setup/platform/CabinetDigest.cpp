#include "CabinetDigest.h"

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

// The signature's place, once the header is known to describe a signed single cabinet
// without per-folder or per-data-block reserve: a per-data-block reserve is not
// digested, yet it changes how every data block is read.
struct SignatureSpan {
    uint64_t offset;
    uint64_t size;
};

SignatureSpan CheckedLayout(std::string_view file) {
    if (file.size() < kSignedHeaderSize || file.substr(0, 4) != "MSCF") Refuse();
    uint16_t flags = static_cast<uint16_t>(Read(file, kFlags, 2));
    if (!(flags & kFlagReservePresent) || (flags & (kFlagPrevCabinet | kFlagNextCabinet))) Refuse();
    if (Read(file, kCbCFHeader, 2) != kReserveSize || Read(file, kCbCFFolder, 1) != 0 ||
        Read(file, kCbCFData, 1) != 0)
        Refuse();

    uint64_t cabinetSize = Read(file, kCbCabinet, 4);
    uint64_t firstFile = Read(file, kCoffFiles, 4);
    uint64_t signatureSize = Read(file, kSignatureSize, 4);
    uint64_t foldersEnd = kSignedHeaderSize + kFolderEntrySize * Read(file, kCFolders, 2);
    // Nothing may follow the signature: bytes there would be neither digested nor signed.
    if (Read(file, kSignatureOffset, 4) != cabinetSize || firstFile != foldersEnd ||
        cabinetSize < firstFile || signatureSize == 0 || cabinetSize + signatureSize != file.size())
        Refuse();
    return {cabinetSize, signatureSize};
}

} // namespace

std::vector<std::string_view> DigestedParts(std::string_view file) {
    uint64_t cabinetSize = CheckedLayout(file).offset;
    return {file.substr(0, 4), file.substr(kCbCabinet, kICabinet - kCbCabinet),
            file.substr(kDigestedReserve, cabinetSize - kDigestedReserve)};
}

std::string_view SignatureBlock(std::string_view file) {
    SignatureSpan signature = CheckedLayout(file);
    return file.substr(signature.offset, signature.size);
}

} // namespace cabinet
