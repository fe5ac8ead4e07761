#include "process_state.h"

namespace qelvan {

std::atomic<int32_t> lastError{0};
std::atomic<int32_t> lastEventNumber{-1};

} // namespace qelvan
