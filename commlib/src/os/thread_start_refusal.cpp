// Thread starts refused on request, for both platforms' ThreadStart.
#include "os.h"

#include <atomic>

namespace qelvan::os {

namespace {
std::atomic<int> refusalsLeft{0};
}

void RefuseThreadStarts(int count) {
    refusalsLeft.store(count > 0 ? count : 0);
}

bool TakeThreadStartRefusal() {
    int left = refusalsLeft.load();
    while (left > 0 && !refusalsLeft.compare_exchange_weak(left, left - 1)) {
    }
    return left > 0;
}

} // namespace qelvan::os
