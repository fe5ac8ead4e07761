// Inside the simulated terminal: the state of one terminal and the functions
// that the transport entry points and the scripting API share. Source files of
// the simulated terminal may use these directly (for example to build richer
// handlers); tests use simterm.h.
#pragma once

#include "simterm.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace simterm {

using Clock = std::chrono::steady_clock;

// A queued packet: `bytes`, then `tail` bytes read only when VARNEL_READ
// delivers it, so that a bulk reply is copied once, into the reader's buffer.
// `keep` holds what `tail` points into, when the terminal owns it.
struct Outgoing {
    Clock::time_point due;
    std::vector<uint8_t> bytes;
    const uint8_t* tail = nullptr;
    size_t tailLength = 0;
    std::shared_ptr<const void> keep;
};

// Packets by due time. Read from a moving head and inserted near the end, so
// that a long chunked reply costs neither shifts nor allocations once warm.
class PacketQueue {
  public:
    bool empty() const { return head_ == items_.size(); }
    size_t size() const { return items_.size() - head_; }
    Outgoing& front() { return items_[head_]; }
    void Insert(Outgoing item);
    // Takes the head, which must be there.
    Outgoing Pop();

  private:
    std::vector<Outgoing> items_;
    size_t head_ = 0;
};

struct Handler {
    SimHandler fn = nullptr;
    void* context = nullptr;
    SimDispose dispose = nullptr;
};

struct Scripted {
    SimReply reply;
    std::vector<uint8_t> data;
};

struct Received {
    std::vector<uint8_t> bytes;
    bool failed;
};

struct ModemRule {
    std::string prefix, answer;
    int32_t delayMs;
    int32_t packetCode = -1; // 0 or more: answered with a packet of this reply code instead
};

struct ModemAnswer {
    Clock::time_point due;
    std::string text;
};

struct Stall {
    bool armed = false;
    bool untilInterrupt = false; // waits for VARNEL_TERMINALREAD instead of `ms`
    int32_t ms = 0;
    std::vector<uint8_t> packet;
};

} // namespace simterm

struct SimTerm {
    std::mutex mu;
    std::condition_variable cv;

    uint16_t sessionId = 1;
    bool initFails = false;
    bool authRequired = false;
    uint32_t authKey = 0;
    bool refuseAllAuth = false;
    int32_t failSends = 0;
    bool recording = true;

    std::map<uint16_t, simterm::Handler> handlers;
    std::map<uint16_t, std::deque<simterm::Scripted>> scripts;

    simterm::PacketQueue queue;              // sorted by due time
    std::vector<std::vector<uint8_t>> spare; // recycled packet buffers
    std::vector<simterm::Received> received;
    uint64_t interruptGeneration = 0; // counts VARNEL_TERMINALREAD calls
    int32_t readPendingDelayMs = 0;   // simterm_set_read_pending_delay
    int32_t terminalReadDelayMs = 0;  // simterm_set_terminalread_delay
    simterm::Stall stall;

    std::vector<simterm::ModemRule> modemRules;
    std::deque<simterm::ModemAnswer> modemQueue; // sorted by due time
    std::vector<std::string> modemSent;
    int32_t modemSendDelayMs = 0;   // simterm_set_modem_send_delay
    uint16_t lastRequestNumber = 0; // the reply number of the last request received

    SimCounters counters{};
};

namespace simterm {

// Queues a packet for the library, due after delayMs.
void Enqueue(SimTerm* term, const uint8_t* bytes, size_t length, int32_t delayMs);
// Queues `head` (copied now) followed by `tail` (copied when read; it must stay
// valid until then, for example through `keep`).
void EnqueueParts(SimTerm* term, const uint8_t* head, size_t headLength, const uint8_t* tail,
                  size_t tailLength, std::shared_ptr<const void> keep, int32_t delayMs);
// Copies a dequeued packet into a read buffer; returns the bytes written.
int32_t Deliver(const Outgoing& out, void* buffer, int32_t capacity);
// Builds a packet with a correct checksum and queues it.
void EnqueuePacket(SimTerm* term, uint16_t command, uint16_t sessionIdWord, uint16_t replyNumber,
                   const void* data, size_t dataLength, int32_t delayMs);
// Queues a modem answer, due after delayMs; the terminal's lock is held.
void QueueModemAnswerLocked(SimTerm* term, std::string text, int32_t delayMs);
// Queues the reply that a scripted entry describes, for the request `request`.
void EnqueueScripted(SimTerm* term, const SimReply& reply, const uint8_t* request);
// The built-in terminal's answer to a request nobody else answered.
void AnswerBuiltin(SimTerm* term, const uint8_t* packet, int32_t length);
// Whether an authentication answer matches the key for this session id.
bool AuthAnswerMatches(uint32_t key, uint16_t sessionId, uint32_t answer);

} // namespace simterm
