#ifndef _WIN32

#include "bulk_fault_guard.h"

#include <cstring>

namespace qelvan {

FaultGuardScope::FaultGuardScope() = default;
FaultGuardScope::~FaultGuardScope() = default;

bool GuardedCopy(void* dst, const void* src, size_t length) {
    if (length) std::memcpy(dst, src, length);
    return true;
}

} // namespace qelvan

#endif
