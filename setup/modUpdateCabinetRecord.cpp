#include "modUpdateCabinetRecord.h"

#include "platform/ByteSource.h"
#include "platform/CryptoHash.h"
#include "platform/SetupError.h"

#include <map>

namespace modUpdate {

namespace {

std::map<std::string, std::string>& Recorded() {
    static std::map<std::string, std::string> digests;
    return digests;
}

} // namespace

std::string CabinetDigest(std::string_view bytes) {
    return crypto::Digest(CALG_SHA_256, {bytes});
}

std::string CabinetDigest(HANDLE file) {
    const bytes::FileBytes source(file);
    crypto::Hash hash(CALG_SHA_256);
    bytes::ForEachPiece(source, 0, source.Size(), [&](std::string_view piece) { hash.Add(piece); });
    return hash.Finish();
}

void ForgetCabinets() {
    Recorded().clear();
}

void RecordCabinet(const std::string& File, std::string digest) {
    Recorded()[File] = std::move(digest);
}

UniqueHandle OpenDenyingWriters(const std::string& path) {
    return UniqueHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

UniqueHandle OpenRecordedCabinet(const std::string& path, const std::string& File) {
    auto recorded = Recorded().find(File);
    if (recorded == Recorded().end()) return {};
    UniqueHandle file = OpenDenyingWriters(path);
    try {
        if (file && CabinetDigest(file.get()) == recorded->second) return file;
    } catch (const SetupError&) {
    }
    return {};
}

} // namespace modUpdate
