// The library's two process-wide values. Every set-up on any thread writes
// lastError; the reader threads of all sessions share lastEventNumber. Both are
// atomics so that concurrent sessions race on values, never on memory.
#pragma once

#include <atomic>
#include <cstdint>

namespace qelvan {

extern std::atomic<int32_t> lastError;       // 0 when the library is loaded
extern std::atomic<int32_t> lastEventNumber; // -1 when the library is loaded

} // namespace qelvan
