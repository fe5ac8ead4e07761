// Round trips through the simulated transport, one per call, for the exchange
// benchmark and the timing program: the library's exchange (QELVAN_SENDCMD
// with a reader thread) and the bare ping-pongs it is measured against. The
// bare ones send the request the exchange would send; on one thread (send,
// then read the reply), or across two threads with one event hand-over (a
// reading thread passes each reply to the sender), which is the structure an
// exchange has without its protocol.
#pragma once

#include "os/os.h"
#include "packet.h"
#include "qelvanlink.h"
#include "simterm.h"
#include "simterm_transport.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace qvbench {

constexpr uint16_t kEcho = 42;

// A simulated terminal that records nothing, so that it allocates nothing per packet.
class QuietTerminal {
  public:
    QuietTerminal() { simterm_set_recording(term_, 0); }
    ~QuietTerminal() { simterm_destroy(term_); }
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;
    intptr_t handle() const { return reinterpret_cast<intptr_t>(term_); }

  private:
    SimTerm* term_ = simterm_create();
};

class BarePingPong {
  protected:
    explicit BarePingPong(size_t dataBytes) : data_(dataBytes, 0x5A), packet_(65536), reply_(65536) {}

    void SendRequest() {
        size_t n = qelvan::BuildPacket(packet_.data(), packet_.size(), kEcho, 1, number_++, data_.data(),
                                       data_.size());
        simterm_transport_send(terminal_.handle(), packet_.data(), int32_t(n));
    }
    int32_t ReadReply(int32_t timeoutMs) {
        return simterm_transport_read(terminal_.handle(), reply_.data(), int32_t(reply_.size()), timeoutMs);
    }

    QuietTerminal terminal_;
    std::vector<uint8_t> data_, packet_, reply_;
    uint16_t number_ = 0;
};

class BarePingPongSameThread : BarePingPong {
  public:
    explicit BarePingPongSameThread(size_t dataBytes) : BarePingPong(dataBytes) {}
    bool RoundTrip() {
        SendRequest();
        int32_t got = ReadReply(1000);
        return got > 0 && qelvan::VerifyPacket(reply_.data(), size_t(got));
    }
};

class BarePingPongTwoThreads : BarePingPong {
  public:
    explicit BarePingPongTwoThreads(size_t dataBytes) : BarePingPong(dataBytes) {}
    ~BarePingPongTwoThreads() {
        stop_.store(true);
        reader_.join();
        qelvan::os::EventClose(replied_);
    }
    bool RoundTrip() {
        qelvan::os::EventReset(replied_);
        SendRequest();
        return qelvan::os::EventWait(replied_, 1000) == qelvan::os::Wait::Ok;
    }

  private:
    void Read() {
        while (!stop_.load())
            if (ReadReply(100) > 0) qelvan::os::EventSet(replied_);
    }

    qelvan::os::Event replied_ = qelvan::os::EventCreate(false);
    std::atomic<bool> stop_{false};
    std::thread reader_{[this] { Read(); }};
};

// A session in thread mode on the transport file given, warmed up so that the
// terminal's buffers have reached their sizes.
class SessionExchange {
  public:
    SessionExchange(const std::string& transportFile, size_t dataBytes)
        : data_(dataBytes, 0x5A),
          session_(QELVAN_INIT(transportFile.c_str(), terminal_.handle(), 0, 0, IgnoreEvent, 0, 0, 1000)) {
        for (int i = 0; i < 100 && session_; ++i)
            RoundTrip();
    }
    ~SessionExchange() { QELVAN_CLOSE(session_); }
    SessionExchange(const SessionExchange&) = delete;
    SessionExchange& operator=(const SessionExchange&) = delete;

    bool ok() const { return session_ != nullptr; }
    bool RoundTrip() {
        uint16_t word = kEcho;
        QELVAN_SENDCMD(session_, &word, data_.data(), int32_t(data_.size()), int32_t(data_.size()), 1000);
        return word == qelvan::reply::kOk;
    }

  private:
    static void QELVAN_CALL IgnoreEvent(intptr_t, int32_t, int32_t, const void*) {}

    QuietTerminal terminal_;
    std::vector<uint8_t> data_;
    void* session_;
};

} // namespace qvbench
