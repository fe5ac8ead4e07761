#include "bulk_description.h"

#include "packet.h"

#include <algorithm>
#include <cstring>

namespace qelvan {

void BuildPrepareRequest(uint8_t* out, uint16_t readCommand, const uint8_t* params, int32_t paramLen) {
    std::memset(out, 0, kPrepareRequestSize);
    out[0] = 1;
    StoreLE16(out + 1, readCommand);
    int32_t n = std::clamp(paramLen, 0, kPrepareParamBytes);
    if (n > 0 && params != nullptr) std::memcpy(out + 3, params, size_t(n));
}

bool ParseBufferDescription(const uint8_t* data, int32_t dataLength, BufferDescription* out) {
    if (data == nullptr || dataLength < kBufferDescriptionSize) return false;
    out->compressed = data[0] != 0;
    out->downloadSize = int32_t(LoadLE32(data + 1));
    out->finalSize = LoadLE32(data + 5);
    out->hash = LoadLE32(data + 9);
    return true;
}

bool DescriptionFitsCapacity(const BufferDescription& d, int32_t capacity) {
    // A negative capacity holds nothing (compared unsigned it would hold everything).
    uint32_t room = capacity < 0 ? 0u : uint32_t(capacity);
    if (room < d.finalSize) return false;
    return d.compressed || capacity >= d.downloadSize;
}

bool IsBufferedReadCommand(uint16_t command) {
    switch (command) {
    case 6:
    case 7:
    case 9:
    case 11:
    case 13:
    case 34:
    case 111:
    case 120:
        return true;
    default:
        return false;
    }
}

int32_t BufferedReadMaxChunk(int32_t maxChunk) {
    return maxChunk < 496 ? 8192 : maxChunk;
}

} // namespace qelvan
