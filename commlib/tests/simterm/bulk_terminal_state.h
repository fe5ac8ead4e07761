// The state behind bulk_terminal.h, shared by the handlers of one terminal.
#pragma once

#include "bulk_terminal.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

namespace simterm::bulk {

using Bytes = std::shared_ptr<std::vector<uint8_t>>;

// Data shared with the chunk packets queued from it: a new set replaces it,
// it is never changed once served.
struct Served {
    Bytes data = std::make_shared<std::vector<uint8_t>>();
    int32_t chunkSize = 1024;
    bool inlineReply = false;
    bool compress = false;
};

struct State {
    SimTerm* term = nullptr;
    int refs = 0;
    std::mutex mu;

    bool hashQuery = true;
    std::vector<uint8_t> uploaded;
    int32_t announced = 0, chunks = 0;
    int32_t lastChunkLength = 0;
    uint16_t lastChunkNumber = 0;

    std::map<uint16_t, Served> served;                       // read commands answered in chunks or inline
    std::map<uint16_t, Served> buffered;                     // read commands prepared by 1503
    Bytes buffer = std::make_shared<std::vector<uint8_t>>(); // what 1504 serves
    int32_t bufferChunk = 1024;

    int32_t attempt = 0; // chunked replies so far
    std::map<int32_t, SimBulkFaults> faults;

    bool chaos = false, silence = false;
    int32_t percent = 0;
    std::mt19937 rng;
};

// The state of a terminal, created on first use; each handler holds a reference.
State* Acquire(SimTerm* term);
// The state of a terminal with installed behaviours, or null.
State* Find(SimTerm* term);
void Install(State* state, uint16_t command, SimHandler handler);

// Chaos: true with the configured probability.
bool Roll(State* s);
uint32_t Pick(State* s, uint32_t n);

// Sends the reply packet, unless chaos makes it silent or stale.
void SendReply(State* s, uint16_t code, uint16_t value, uint16_t number, const void* data, size_t length);

// A chunked reply of `length` bytes at `bytes`, inside `owner`, to request
// `number` (one attempt), with the faults in force. The chunks are copied only
// when read.
void SendChunked(State* s, const Bytes& owner, const uint8_t* bytes, size_t length, int32_t chunkSize,
                 uint16_t number);

std::vector<uint8_t> Compress(const std::vector<uint8_t>& raw);

} // namespace simterm::bulk
