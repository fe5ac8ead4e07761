#include "lzo_decompress.h"

#ifdef QV_MINILZO
#include "minilzo.h"
#else
#include <lzo/lzo1x.h>
#endif

namespace qelvan {

namespace {

bool LzoReady() {
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

} // namespace

int64_t LzoDecompress(const uint8_t* src, size_t srcLength, uint8_t* dst, size_t capacity) {
    if (!LzoReady() || src == nullptr || dst == nullptr) return -1;
    lzo_uint outLength = capacity;
    int rc = lzo1x_decompress_safe(src, lzo_uint(srcLength), dst, &outLength, nullptr);
    return rc == LZO_E_OK ? int64_t(outLength) : -1;
}

} // namespace qelvan
