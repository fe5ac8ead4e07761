/*
 * Wraps the simulated terminal's C interface in C++ objects for tests. Requests recorded by the
 * terminal, or passed to a handler, are decoded into WirePacket values, and replies go back
 * through scripts or raw packets built here. Handlers run on the thread that sends the request,
 * while events may reach the EventLog on another thread, so the log has its own mutex and
 * condition variable. The open functions connect the library to a terminal by passing the
 * terminal's handle as the transport's first parameter.
 */
#include "sim_terminal.h"

#include "packet.h"
#include "transport_files.h"

#include <chrono>
#include <thread>

namespace qvtest {

Terminal::Terminal() : term_(simterm_create()) {}
Terminal::~Terminal() { simterm_destroy(term_); }

// A packet shorter than a header yields only its length; the other fields keep their defaults, so
// checksumOk stays false.
WirePacket Decode(const uint8_t* bytes, size_t length) {
    WirePacket p;
    p.length = length;
    if (length < qelvan::kHeaderSize) return p;
    qelvan::PacketHeader h = qelvan::ReadHeader(bytes);
    p.command = h.command, p.checksum = h.checksum, p.sessionId = h.sessionId;
    p.replyNumber = h.replyNumber;
    p.data.assign(bytes + qelvan::kHeaderSize, bytes + length);
    // Verification works on a copy, so the const input stays as it was received.
    std::vector<uint8_t> copy(bytes, bytes + length);
    p.checksumOk = qelvan::VerifyPacket(copy.data(), copy.size());
    return p;
}

std::vector<WirePacket> Terminal::Received() const {
    std::vector<WirePacket> out;
    int32_t count = simterm_received_count(term_);
    for (int32_t i = 0; i < count; ++i) {
        int32_t failed = 0;
        // The first call passes no buffer and only asks for the size; the second fetches the
        // bytes. A negative size gives an empty packet.
        int32_t n = simterm_received(term_, i, nullptr, 0, &failed);
        std::vector<uint8_t> bytes(size_t(n > 0 ? n : 0));
        simterm_received(term_, i, bytes.data(), n, &failed);
        WirePacket p = Decode(bytes.data(), bytes.size());
        p.failed = failed != 0;
        out.push_back(std::move(p));
    }
    return out;
}

namespace {

// Carries the C++ handler through the C interface's context pointer. It lives on the heap and is
// freed by DisposeBox, not by the code that installs it.
struct HandlerBox {
    Terminal* terminal;
    std::function<void(Terminal&, const WirePacket&)> fn;
};

void SIMTERM_CALL RunBox(void* context, SimTerm*, const uint8_t* packet, int32_t length) {
    auto* box = static_cast<HandlerBox*>(context);
    box->fn(*box->terminal, Decode(packet, size_t(length)));
}

void SIMTERM_CALL DisposeBox(void* context) { delete static_cast<HandlerBox*>(context); }

} // namespace

void Terminal::OnCommand(uint16_t command, std::function<void(Terminal&, const WirePacket&)> handler) {
    // The box keeps the address of this Terminal, which holds because a Terminal can be neither
    // copied nor moved.
    simterm_set_handler(term_, command, RunBox, new HandlerBox{this, std::move(handler)}, DisposeBox);
}

void Terminal::Answer(const WirePacket& request, uint16_t code, uint16_t value, int32_t delayMs,
                      int32_t numberOffset, bool corrupt, std::vector<uint8_t> data) {
    std::vector<uint8_t> packet(qelvan::kHeaderSize + data.size());
    // The reply number wraps at 16 bits: request 65535 with an offset of 1 is answered with number
    // 0.
    qelvan::BuildPacket(packet.data(), packet.size(), code, value, uint16_t(request.replyNumber + numberOffset),
                        data.data(), data.size());
    // Done after the packet is built, so one checksum bit is wrong while code, value and reply
    // number stay correct.
    if (corrupt) packet[2] ^= 0x40;
    simterm_queue_raw(term_, packet.data(), int32_t(packet.size()), delayMs);
}

std::vector<WirePacket> Terminal::Received(uint16_t command) const {
    std::vector<WirePacket> out;
    for (auto& p : Received())
        if (p.command == command) out.push_back(p);
    return out;
}

std::vector<std::string> Terminal::ModemSent() const {
    std::vector<std::string> out;
    for (int32_t i = 0, n = simterm_modem_sent_count(term_); i < n; ++i) {
        char text[256];
        simterm_modem_sent(term_, i, text, sizeof text);
        out.emplace_back(text);
    }
    return out;
}

void Terminal::Script(uint16_t command, std::vector<SimReply> replies) {
    simterm_script(term_, command, replies.data(), int32_t(replies.size()));
}

SimReply Reply(uint16_t code, uint16_t value, int32_t delayMs) {
    // Zeroes every field first, so the reply carries no data and is not silent.
    SimReply r{};
    r.code = code, r.value = value, r.delayMs = delayMs;
    return r;
}

SimReply Silence() {
    SimReply r{};
    r.silent = 1;
    return r;
}

void QELVAN_CALL EventLog::Callback(intptr_t context, int32_t code, int32_t length, const void* data) {
    auto* log = reinterpret_cast<EventLog*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::lock_guard<std::mutex> lock(log->mu_);
    // Copies the data, as the event is read long after the callback has returned. A negative
    // length is stored as given but copies no bytes.
    log->events_.push_back({context, code, length, std::vector<uint8_t>(bytes, bytes + (length > 0 ? length : 0))});
    log->cv_.notify_all();
}

std::vector<EventLog::Event> EventLog::Events() {
    std::lock_guard<std::mutex> lock(mu_);
    return events_;
}

bool EventLog::WaitFor(size_t n, int limitMs) {
    std::unique_lock<std::mutex> lock(mu_);
    // The count is tested before waiting, so events that came earlier satisfy it at once.
    return cv_.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return events_.size() >= n; });
}

// Polls every 5 ms and decodes the whole record each time. The count is checked before the
// deadline, so a limit of 0 still succeeds if the packets are already there.
bool WaitForReceived(const Terminal& t, uint16_t command, size_t n, int limitMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (t.Received(command).size() < n) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The library gets the log's address as callback context, so the log must outlive the session.
void* OpenThreaded(Terminal& t, EventLog& log, int32_t connectTimeoutMs, uint32_t authKey) {
    return QELVAN_INIT(SimTermFile().c_str(), t.handle(), 0, 0, EventLog::Callback, log.context(), authKey,
                       connectTimeoutMs);
}

void* OpenPolling(Terminal& t, int32_t connectTimeoutMs, uint32_t authKey) {
    return QELVAN_INIT(SimTermFile().c_str(), t.handle(), 0, 0, nullptr, 0, authKey, connectTimeoutMs);
}

} // namespace qvtest
