// The transport side of the simulated terminal: what the library under test calls.
#include "simterm_transport.h"

#include "simterm_state.h"

#include <algorithm>
#include <cstring>
#include <thread>

using simterm::Clock;

namespace {

SimTerm* Term(intptr_t handle) {
    return reinterpret_cast<SimTerm*>(handle);
}

// Guards transportName, which is shared by the whole process rather than kept per terminal, so a
// SimTerm's own mutex would not protect it.
std::mutex nameMutex;
std::string transportName = "TCP simulated terminal";

enum class Waited { Due, Interrupted, TimedOut };

// Waits for the head of a due-ordered queue, a read interruption (one that came
// after `generation`) or the deadline.
template <typename Queue>
Waited WaitForDue(SimTerm* term, std::unique_lock<std::mutex>& lock, Queue& queue, uint64_t generation,
                  Clock::time_point deadline) {
    // The loop repeats every check after each wake-up, since a wake-up can be spurious or meant
    // for another reader. Interruption is tested first, so a due entry stays queued for the next
    // read. Due is tested before the deadline, so a time-out of 0 still collects an entry that is
    // ready.
    for (;;) {
        if (term->interruptGeneration != generation) return Waited::Interrupted;
        auto now = Clock::now();
        if (!queue.empty() && queue.front().due <= now) return Waited::Due;
        if (now >= deadline) return Waited::TimedOut;
        // Sleeps no longer than the head's due time: with a deadline 500 ms away and a head due in
        // 80 ms, it wakes after 80 ms.
        auto wake = queue.empty() ? deadline : std::min(deadline, queue.front().due);
        term->cv.wait_until(lock, wake);
    }
}

// A negative time-out counts as 0, which turns the read into a poll.
Clock::time_point DeadlineAfter(int32_t timeoutMs) {
    return Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
}

int32_t StalledRead(SimTerm* term, std::unique_lock<std::mutex>& lock, void* buffer, int32_t capacity) {
    simterm::Stall stall = std::move(term->stall);
    // Disarms the stall before waiting, so it affects this read alone and the next one goes to the
    // queue.
    term->stall = {};
    term->counters.stalledReads++;
    if (stall.untilInterrupt) {
        const uint64_t calledAt = term->interruptGeneration;
        // Has no time limit: only an interruption raised after this point ends the wait, and the
        // read's own time-out plays no part.
        term->cv.wait(lock, [&] { return term->interruptGeneration != calledAt; });
    } else {
        // The lock is released while sleeping so that sends and interruptions go on meanwhile. An
        // interruption does not shorten this sleep.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(stall.ms));
        lock.lock();
    }
    int32_t n = std::min<int32_t>(capacity, int32_t(stall.packet.size()));
    if (n > 0) std::memcpy(buffer, stall.packet.data(), size_t(n));
    return n;
}

// A read of a due-ordered queue (packets or modem answers). It becomes pending
// readPendingDelayMs after the call: an interruption before then passes it by,
// and unless another one comes the read runs on to its time-out (counted in
// readsOutlastingInterrupt). True when the queue's head is due.
template <typename Queue>
bool ReadWhenDue(SimTerm* term, std::unique_lock<std::mutex>& lock, Queue& queue, int32_t timeoutMs) {
    const auto deadline = DeadlineAfter(timeoutMs);
    const uint64_t calledAt = term->interruptGeneration;
    if (term->readPendingDelayMs > 0) {
        // Capped at the deadline, so a pending delay longer than the time-out does not prolong the
        // read.
        auto pendingAt =
            std::min(deadline, Clock::now() + std::chrono::milliseconds(term->readPendingDelayMs));
        lock.unlock();
        std::this_thread::sleep_until(pendingAt);
        lock.lock();
    }
    // Passes the generation as it is now, not calledAt; that is what makes an interruption during
    // the delay go unnoticed. With a delay of 50 ms and a time-out of 500 ms, one at 20 ms leaves
    // the read waiting until 500 ms, while one at 60 ms ends it.
    switch (WaitForDue(term, lock, queue, term->interruptGeneration, deadline)) {
    case Waited::Due:
        return true;
    case Waited::Interrupted:
        return false;
    case Waited::TimedOut:
        if (term->interruptGeneration != calledAt) term->counters.readsOutlastingInterrupt++;
        return false;
    }
    return false;
}

int32_t QueuedRead(SimTerm* term, std::unique_lock<std::mutex>& lock, void* buffer, int32_t capacity,
                   int32_t timeoutMs) {
    // Time-out and interruption both give 0, so the caller cannot tell them apart from the result.
    if (!ReadWhenDue(term, lock, term->queue, timeoutMs)) return 0;
    simterm::Outgoing out = term->queue.Pop();
    int32_t n = simterm::Deliver(out, buffer, capacity);
    // Hands the packet's byte buffer to the spare list once its contents have been delivered.
    term->spare.push_back(std::move(out.bytes));
    return n;
}

void RunHandler(SimTerm* term, const simterm::Handler& handler, const uint8_t* packet, int32_t length) {
    handler.fn(handler.context, term, packet, length);
}

} // namespace

extern "C" {

// The handle is p1 itself, which must be a SimTerm pointer. The call is counted and p2 and p3 are
// stored even when initFails makes it return 0.
intptr_t SIMTERM_CALL simterm_transport_init(intptr_t p1, intptr_t p2, intptr_t p3) {
    SimTerm* term = Term(p1);
    if (term == nullptr) return 0;
    std::lock_guard<std::mutex> lock(term->mu);
    term->counters.inits++;
    term->counters.p2 = p2;
    term->counters.p3 = p3;
    return term->initFails ? 0 : p1;
}

// Only counts the call. The terminal stays alive, so its counters and received packets can still
// be examined; whoever created it destroys it.
int32_t SIMTERM_CALL simterm_transport_close(intptr_t handle) {
    SimTerm* term = Term(handle);
    std::lock_guard<std::mutex> lock(term->mu);
    term->counters.closes++;
    return 1;
}

// Picks the answer under the lock and produces it after unlocking. A handler comes before a
// script, and a script before the built-in answer; a script that has run empty falls back to the
// built-in one.
int32_t SIMTERM_CALL simterm_transport_send(intptr_t handle, const void* bytes, int32_t length) {
    SimTerm* term = Term(handle);
    const auto* packet = static_cast<const uint8_t*>(bytes);
    simterm::Handler handler;
    bool scripted = false;
    simterm::Scripted entry;
    // Little-endian: the bytes 0xE8 0x03 give command 0x03E8, that is 1000. A packet shorter than
    // two bytes counts as command 0.
    uint16_t command = length >= 2 ? uint16_t(packet[0] | packet[1] << 8) : 0;
    {
        std::lock_guard<std::mutex> lock(term->mu);
        term->counters.sends++;
        if (length >= 8) term->lastRequestNumber = uint16_t(packet[6] | packet[7] << 8);
        // failSends counts down, so a value of 2 fails the next two sends. A failed packet is
        // still recorded, marked as failed, and still updates the last request number, but gets no
        // answer.
        bool failed = term->failSends > 0;
        if (term->recording)
            term->received.push_back({std::vector<uint8_t>(packet, packet + length), failed});
        if (failed) {
            term->failSends--;
            return 0;
        }
        if (auto h = term->handlers.find(command); h != term->handlers.end()) {
            handler = h->second;
        } else if (auto s = term->scripts.find(command); s != term->scripts.end() && !s->second.empty()) {
            entry = std::move(s->second.front());
            s->second.pop_front();
            scripted = true;
        }
    }
    // Runs without the lock because a handler may call back into the same terminal, for instance
    // to queue its reply.
    if (handler.fn) {
        RunHandler(term, handler, packet, length);
    } else if (scripted && length >= 8) {
        // The pointer is set only now, because it must refer to the bytes held by this local entry
        // after the move. A scripted request shorter than 8 bytes uses up its entry without a
        // reply.
        entry.reply.data = entry.data.empty() ? nullptr : entry.data.data();
        simterm::EnqueueScripted(term, entry.reply, packet);
    } else if (!scripted) {
        simterm::AnswerBuiltin(term, packet, length);
    }
    return 1;
}

int32_t SIMTERM_CALL simterm_transport_read(intptr_t handle, void* buffer, int32_t capacity,
                                            int32_t timeoutMs) {
    SimTerm* term = Term(handle);
    std::unique_lock<std::mutex> lock(term->mu);
    // Counted on entry, while readsReturned is counted on exit; the difference is the number of
    // reads still under way.
    term->counters.reads++;
    int32_t n = term->stall.armed ? StalledRead(term, lock, buffer, capacity)
                                  : QueuedRead(term, lock, buffer, capacity, timeoutMs);
    term->counters.readsReturned++;
    return n;
}

int32_t SIMTERM_CALL simterm_transport_terminalread(intptr_t handle) {
    SimTerm* term = Term(handle);
    std::unique_lock<std::mutex> lock(term->mu);
    if (const int32_t delayMs = term->terminalReadDelayMs; delayMs > 0) {
        // Sleeps unlocked, so a read can still receive packets before the interruption takes
        // effect.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        lock.lock();
    }
    term->counters.terminalReads++;
    // A counter rather than a flag: each read compares it with the value it started from, so one
    // call ends every pending read, packet or modem, and does not carry over to a later one.
    term->interruptGeneration++;
    term->cv.notify_all();
    return 1;
}

// The pointer refers to transportName's own storage, so it is good only until the next
// simterm_set_name.
const char* SIMTERM_CALL simterm_transport_name(void*) {
    std::lock_guard<std::mutex> lock(nameMutex);
    return transportName.c_str();
}

int32_t SIMTERM_CALL simterm_transport_sendtomodem(intptr_t handle, const char* text, int32_t length) {
    SimTerm* term = Term(handle);
    std::string sent(text, size_t(std::max(length, 0)));
    std::unique_lock<std::mutex> lock(term->mu);
    term->counters.modemSends++;
    term->modemSent.push_back(sent);
    int32_t packetCode = -1, packetDelayMs = 0;
    // Searches from the last rule to the first, so the last matching one in the list wins. A rule
    // for "AT" matches "AT+X", and an empty prefix matches any text.
    for (auto rule = term->modemRules.rbegin(); rule != term->modemRules.rend(); ++rule) {
        if (sent.compare(0, rule->prefix.size(), rule->prefix) != 0) continue;
        if (rule->packetCode >= 0) {
            packetCode = rule->packetCode;
            packetDelayMs = rule->delayMs;
            break;
        }
        simterm::QueueModemAnswerLocked(term, rule->answer, rule->delayMs);
        break;
    }
    const int32_t returnDelayMs = term->modemSendDelayMs;
    // Copied while the lock is held, since the packet is queued after unlocking.
    const uint16_t number = term->lastRequestNumber;
    lock.unlock();
    if (packetCode >= 0)
        simterm::EnqueuePacket(term, uint16_t(packetCode), 0, number, nullptr, 0, packetDelayMs);
    // Sleeps after the answer has been queued, so the answer can fall due before this call
    // returns.
    if (returnDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(returnDelayMs));
    return 1;
}

int32_t SIMTERM_CALL simterm_transport_readfrommodem(intptr_t handle, char* buffer, int32_t,
                                                     int32_t timeoutMs) {
    SimTerm* term = Term(handle);
    std::unique_lock<std::mutex> lock(term->mu);
    term->counters.modemReads++;
    // Counts reads since the last delivered answer, including this one; a delivered answer sets it
    // back to 0.
    term->counters.modemReadsAfterAnswer++;
    if (!ReadWhenDue(term, lock, term->modemQueue, timeoutMs)) return 0;
    std::string text = std::move(term->modemQueue.front().text);
    term->modemQueue.pop_front();
    term->counters.modemReadsAfterAnswer = 0;
    // Leaves room for the terminator, so the caller's buffer must hold up to 1024 bytes. A longer
    // answer is cut and its rest dropped, as the entry is already off the queue.
    size_t n = std::min<size_t>(text.size(), 1023);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return 1;
}

} // extern "C"

void SIMTERM_CALL simterm_set_name(const char* name) {
    std::lock_guard<std::mutex> lock(nameMutex);
    transportName = name ? name : "";
}
