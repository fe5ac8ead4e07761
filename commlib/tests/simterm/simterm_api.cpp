// The scripting side of the simulated terminal: what tests call.
#include "simterm_state.h"

#include <algorithm>
#include <cstring>

namespace {

template <typename F> void Locked(SimTerm* term, F f) {
    std::lock_guard<std::mutex> lock(term->mu);
    f();
}

void DisposeHandler(const simterm::Handler& h) {
    if (h.dispose) h.dispose(h.context);
}

} // namespace

extern "C" {

SimTerm* SIMTERM_CALL simterm_create(void) {
    return new SimTerm;
}

void SIMTERM_CALL simterm_destroy(SimTerm* term) {
    if (term == nullptr) return;
    for (auto& entry : term->handlers)
        DisposeHandler(entry.second);
    delete term;
}

void SIMTERM_CALL simterm_set_session_id(SimTerm* term, uint16_t id) {
    Locked(term, [&] { term->sessionId = id; });
}

void SIMTERM_CALL simterm_set_init_fails(SimTerm* term, int32_t fails) {
    Locked(term, [&] { term->initFails = fails != 0; });
}

void SIMTERM_CALL simterm_set_auth(SimTerm* term, int32_t required, uint32_t key, int32_t refuseAll) {
    Locked(term, [&] {
        term->authRequired = required != 0;
        term->authKey = key;
        term->refuseAllAuth = refuseAll != 0;
    });
}

void SIMTERM_CALL simterm_fail_sends(SimTerm* term, int32_t count) {
    Locked(term, [&] { term->failSends = count; });
}

void SIMTERM_CALL simterm_set_recording(SimTerm* term, int32_t on) {
    Locked(term, [&] { term->recording = on != 0; });
}

void SIMTERM_CALL simterm_set_handler(SimTerm* term, uint16_t command, SimHandler handler, void* context,
                                      SimDispose dispose) {
    simterm::Handler old;
    Locked(term, [&] {
        if (auto it = term->handlers.find(command); it != term->handlers.end()) {
            old = it->second;
            term->handlers.erase(it);
        }
        if (handler) term->handlers[command] = {handler, context, dispose};
    });
    DisposeHandler(old);
}

void SIMTERM_CALL simterm_script(SimTerm* term, uint16_t command, const SimReply* replies, int32_t count) {
    Locked(term, [&] {
        auto& script = term->scripts[command];
        for (int32_t i = 0; i < count; ++i) {
            simterm::Scripted entry{replies[i], {}};
            if (replies[i].data && replies[i].dataLength > 0) {
                const auto* d = static_cast<const uint8_t*>(replies[i].data);
                entry.data.assign(d, d + replies[i].dataLength);
            }
            entry.reply.data = nullptr;
            entry.reply.dataLength = int32_t(entry.data.size());
            script.push_back(std::move(entry));
        }
    });
}

void SIMTERM_CALL simterm_queue_packet(SimTerm* term, uint16_t command, uint16_t sessionIdWord,
                                       uint16_t replyNumber, const void* data, int32_t dataLength,
                                       int32_t delayMs) {
    simterm::EnqueuePacket(term, command, sessionIdWord, replyNumber, data,
                           data ? size_t(std::max(dataLength, 0)) : 0, delayMs);
}

void SIMTERM_CALL simterm_queue_raw(SimTerm* term, const void* bytes, int32_t length, int32_t delayMs) {
    simterm::Enqueue(term, static_cast<const uint8_t*>(bytes), size_t(std::max(length, 0)), delayMs);
}

void SIMTERM_CALL simterm_queue_shared(SimTerm* term, const void* bytes, int32_t length, int32_t delayMs) {
    simterm::EnqueueParts(term, nullptr, 0, static_cast<const uint8_t*>(bytes), size_t(std::max(length, 0)),
                          nullptr, delayMs);
}

void SIMTERM_CALL simterm_queue_event(SimTerm* term, uint16_t eventCode, uint16_t number, const void* data,
                                      int32_t dataLength, int32_t delayMs) {
    simterm_queue_packet(term, 500, eventCode, number, data, dataLength, delayMs);
}

int32_t SIMTERM_CALL simterm_pending(SimTerm* term) {
    std::lock_guard<std::mutex> lock(term->mu);
    return int32_t(term->queue.size());
}

namespace {

void ArmStall(SimTerm* term, bool untilInterrupt, int32_t stallMs, const void* packet, int32_t length) {
    Locked(term, [&] {
        term->stall.armed = true;
        term->stall.untilInterrupt = untilInterrupt;
        term->stall.ms = std::max(stallMs, 0);
        const auto* p = static_cast<const uint8_t*>(packet);
        term->stall.packet.assign(p, p + (p ? std::max(length, 0) : 0));
    });
}

} // namespace

void SIMTERM_CALL simterm_stall_next_read(SimTerm* term, int32_t stallMs, const void* packet,
                                          int32_t length) {
    ArmStall(term, false, stallMs, packet, length);
}

void SIMTERM_CALL simterm_hold_next_read(SimTerm* term, const void* packet, int32_t length) {
    ArmStall(term, true, 0, packet, length);
}

void SIMTERM_CALL simterm_set_read_pending_delay(SimTerm* term, int32_t delayMs) {
    Locked(term, [&] { term->readPendingDelayMs = std::max(delayMs, 0); });
}

void SIMTERM_CALL simterm_set_terminalread_delay(SimTerm* term, int32_t delayMs) {
    Locked(term, [&] { term->terminalReadDelayMs = std::max(delayMs, 0); });
}

namespace {

void SetModemRule(SimTerm* term, simterm::ModemRule rule) {
    Locked(term, [&] {
        auto& rules = term->modemRules;
        rules.erase(std::remove_if(rules.begin(), rules.end(),
                                   [&](const auto& r) { return r.prefix == rule.prefix; }),
                    rules.end());
        rules.push_back(std::move(rule));
    });
}

} // namespace

void SIMTERM_CALL simterm_modem_answer(SimTerm* term, const char* prefix, const char* answer,
                                       int32_t delayMs) {
    SetModemRule(term, {prefix ? prefix : "", answer ? answer : "", std::max(delayMs, 0)});
}

void SIMTERM_CALL simterm_modem_answer_packet(SimTerm* term, const char* prefix, uint16_t code,
                                              int32_t delayMs) {
    SetModemRule(term, {prefix ? prefix : "", "", std::max(delayMs, 0), code});
}

void SIMTERM_CALL simterm_modem_queue_answer(SimTerm* term, const char* answer, int32_t delayMs) {
    Locked(term, [&] { simterm::QueueModemAnswerLocked(term, answer ? answer : "", std::max(delayMs, 0)); });
}

void SIMTERM_CALL simterm_set_modem_send_delay(SimTerm* term, int32_t delayMs) {
    Locked(term, [&] { term->modemSendDelayMs = std::max(delayMs, 0); });
}

int32_t SIMTERM_CALL simterm_received_count(SimTerm* term) {
    std::lock_guard<std::mutex> lock(term->mu);
    return int32_t(term->received.size());
}

int32_t SIMTERM_CALL simterm_received(SimTerm* term, int32_t index, void* out, int32_t capacity,
                                      int32_t* failed) {
    std::lock_guard<std::mutex> lock(term->mu);
    if (index < 0 || size_t(index) >= term->received.size()) return -1;
    const auto& r = term->received[size_t(index)];
    if (failed) *failed = r.failed;
    if (out)
        std::memcpy(out, r.bytes.data(), std::min<size_t>(r.bytes.size(), size_t(std::max(capacity, 0))));
    return int32_t(r.bytes.size());
}

int32_t SIMTERM_CALL simterm_modem_sent_count(SimTerm* term) {
    std::lock_guard<std::mutex> lock(term->mu);
    return int32_t(term->modemSent.size());
}

int32_t SIMTERM_CALL simterm_modem_sent(SimTerm* term, int32_t index, char* out, int32_t capacity) {
    std::lock_guard<std::mutex> lock(term->mu);
    if (index < 0 || size_t(index) >= term->modemSent.size() || capacity <= 0) return -1;
    const std::string& s = term->modemSent[size_t(index)];
    size_t n = std::min(s.size(), size_t(capacity - 1));
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
    return int32_t(s.size());
}

SimCounters SIMTERM_CALL simterm_counters(SimTerm* term) {
    std::lock_guard<std::mutex> lock(term->mu);
    return term->counters;
}

} // extern "C"
