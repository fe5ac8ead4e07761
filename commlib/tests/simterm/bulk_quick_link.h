// A session link whose direct reads return at once when the simulated
// terminal has nothing queued. The library's own waits for packets that will
// never come (the drain, the last read of a download) are protocol time, not
// work: soak runs and benchmarks skip them to measure and exercise the library.
#pragma once

#include "bulk_session_link.h"
#include "simterm.h"

namespace qelvan::testing {

class QuickReadLink : public SessionLink {
  public:
    QuickReadLink(void* session, SimTerm* term)
        : SessionLink(static_cast<CommSession*>(session)), term_(term) {}

  protected:
    int32_t ReadTransport(int32_t capacity, int32_t timeoutMs) override {
        if (simterm_pending(term_) == 0) return 0;
        return SessionLink::ReadTransport(capacity, timeoutMs);
    }

  private:
    SimTerm* term_;
};

} // namespace qelvan::testing
