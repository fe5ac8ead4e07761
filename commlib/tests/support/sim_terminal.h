// Test-side helpers over the simulated terminal and the library's exports.
#pragma once

#include "qelvanlink.h"
#include "simterm.h"

#include <condition_variable>
#include <functional>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qvtest {

// A packet as the terminal received it.
struct WirePacket {
    uint16_t command = 0, checksum = 0, sessionId = 0, replyNumber = 0;
    std::vector<uint8_t> data;
    size_t length = 0;
    bool failed = false;   // its send was made to fail
    bool checksumOk = false;
};

// One simulated terminal, destroyed with the object.
class Terminal {
public:
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    SimTerm* get() const { return term_; }
    intptr_t handle() const { return reinterpret_cast<intptr_t>(term_); }

    std::vector<WirePacket> Received() const;
    // Received packets with this command code.
    std::vector<WirePacket> Received(uint16_t command) const;
    std::vector<std::string> ModemSent() const;
    void Script(uint16_t command, std::vector<SimReply> replies);
    // Installs a handler for a command; it gets the request and this terminal.
    void OnCommand(uint16_t command, std::function<void(Terminal&, const WirePacket&)> handler);

    // Queues a reply to `request` with the given code, value and delay; corrupt
    // spoils its checksum; numberOffset shifts its reply number.
    void Answer(const WirePacket& request, uint16_t code, uint16_t value, int32_t delayMs = 0,
                int32_t numberOffset = 0, bool corrupt = false, std::vector<uint8_t> data = {});

private:
    SimTerm* term_;
};

WirePacket Decode(const uint8_t* bytes, size_t length);

SimReply Reply(uint16_t code, uint16_t value = 0, int32_t delayMs = 0);
SimReply Silence();

// Device events as a callback receives them, on any thread.
class EventLog {
public:
    struct Event {
        intptr_t context;
        int32_t code, length;
        std::vector<uint8_t> data;
    };
    static void QELVAN_CALL Callback(intptr_t context, int32_t code, int32_t length, const void* data);
    intptr_t context() { return reinterpret_cast<intptr_t>(this); }
    std::vector<Event> Events();
    // Waits until at least n events were delivered (or the limit passes).
    bool WaitFor(size_t n, int limitMs = 5000);

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<Event> events_;
};

// Waits until the terminal has received at least n packets of a command.
bool WaitForReceived(const Terminal& t, uint16_t command, size_t n, int limitMs = 5000);

// A session opened through the exports, closed with the object.
class Session {
public:
    explicit Session(void* handle) : handle_(handle) {}
    ~Session() { Close(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    void* get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void Close() {
        if (handle_) QELVAN_CLOSE(handle_);
        handle_ = nullptr;
    }

private:
    void* handle_;
};

// QELVAN_INIT on the full simulated terminal, with or without an event log.
void* OpenThreaded(Terminal& t, EventLog& log, int32_t connectTimeoutMs = 1000, uint32_t authKey = 0);
void* OpenPolling(Terminal& t, int32_t connectTimeoutMs = 1000, uint32_t authKey = 0);

} // namespace qvtest
