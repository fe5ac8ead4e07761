/*
 * Keeps one State per SimTerm in a registry and ties its life to the handlers installed on it.
 * Acquire finds or creates the State, Install adds a reference per handler, and Release drops one,
 * deleting the State with the last. The registry lock covers only the map and the counts; the
 * random draws and SendReply take no lock and rely on the caller holding the State's own.
 */
#include "bulk_terminal_state.h"

#include "packet.h"
#include "simterm_state.h"

#ifdef QV_MINILZO
#include "minilzo.h"
#else
#include <lzo/lzo1x.h>
#endif

namespace simterm::bulk {

namespace {

std::mutex registryMutex;
std::map<SimTerm*, State*> registry;

void SIMTERM_CALL Release(void* context) {
    auto* s = static_cast<State*>(context);
    std::lock_guard<std::mutex> lock(registryMutex);
    if (--s->refs > 0) return;
    registry.erase(s->term);
    delete s;
}

} // namespace

State* Acquire(SimTerm* term) {
    std::lock_guard<std::mutex> lock(registryMutex);
    State*& s = registry[term];
    if (s == nullptr) {
        s = new State;
        s->term = term;
    }
    return s;
}

State* Find(SimTerm* term) {
    std::lock_guard<std::mutex> lock(registryMutex);
    auto it = registry.find(term);
    return it == registry.end() ? nullptr : it->second;
}

void Install(State* state, uint16_t command, SimHandler handler) {
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        // Counted before the handover, so a Release run during that call cannot drop the count to
        // zero. The lock is let go first because Release takes the same non-recursive mutex.
        ++state->refs;
    }
    simterm_set_handler(state->term, command, handler, state, Release);
}

bool Roll(State* s) {
    // At 30 percent, draws 0 to 29 of 0 to 99 hit. With chaos off nothing is drawn.
    return s->chaos && int32_t(s->rng() % 100) < s->percent;
}

uint32_t Pick(State* s, uint32_t n) {
    return n ? s->rng() % n : 0;
}

void SendReply(State* s, uint16_t code, uint16_t value, uint16_t number, const void* data, size_t length) {
    if (s->silence && Roll(s)) {
        if (Pick(s, 2) == 0) return;   // never answered
        number = uint16_t(number - 1); // answers an earlier request: dropped as stale
    }
    EnqueuePacket(s->term, code, value, number, data, length, 0);
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& raw) {
    static const bool ready = lzo_init() == LZO_E_OK;
    if (!ready) return {};
    // Room for data that grows when compressed: 1600 raw bytes get 1767.
    std::vector<uint8_t> out(raw.size() + raw.size() / 16 + 64 + 3);
    std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint n = out.size();
    if (lzo1x_1_compress(raw.data(), raw.size(), out.data(), &n, work.data()) != LZO_E_OK) return {};
    out.resize(n);
    return out;
}

} // namespace simterm::bulk
