// Device events: delivery to the callback, acknowledgement on the wire, and
// de-duplication by number across the sessions of the process. Event numbers
// are unique per test, since the last delivered number is process-wide.
#include "sim_terminal.h"

#include "packet.h"
#include "transport_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using namespace qvtest;

namespace {

std::vector<uint16_t> AckNumbers(const Terminal& t) {
    std::vector<uint16_t> out;
    for (const auto& p : t.Received(2000)) out.push_back(p.replyNumber);
    return out;
}

// A command after the events makes sure the reader has handled them all.
void Sync(const Session& s) {
    uint16_t word = 60;
    QELVAN_SENDCMD(s.get(), &word, nullptr, 0, 0, 1000);
}

// A callback that stays in its call until the test lets it go, and keeps the
// bytes it was given as they were at its start and at its end.
class LongCallback {
  public:
    static void QELVAN_CALL Callback(intptr_t context, int32_t, int32_t length, const void* data) {
        auto* self = reinterpret_cast<LongCallback*>(context);
        const auto* bytes = static_cast<const uint8_t*>(data);
        std::vector<uint8_t> atStart(bytes, bytes + length);
        std::unique_lock<std::mutex> lock(self->mu_);
        self->started_ = true;
        self->cv_.notify_all();
        self->cv_.wait_for(lock, kLimit, [self] { return self->released_; });
        self->atStart_ = std::move(atStart);
        self->atEnd_.assign(bytes, bytes + length);
        self->ended_ = true;
        self->cv_.notify_all();
    }
    intptr_t context() { return reinterpret_cast<intptr_t>(this); }
    bool WaitStarted() {
        return Wait([this] { return started_; });
    }
    // Lets the callback end; true once it has.
    bool Release() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            released_ = true;
        }
        cv_.notify_all();
        return Wait([this] { return ended_; });
    }
    std::vector<uint8_t> atStart() { return atStart_; }
    std::vector<uint8_t> atEnd() { return atEnd_; }

  private:
    static constexpr std::chrono::seconds kLimit{60};
    template <typename Done> bool Wait(Done done) {
        std::unique_lock<std::mutex> lock(mu_);
        return cv_.wait_for(lock, kLimit, done);
    }
    std::mutex mu_;
    std::condition_variable cv_;
    bool started_ = false, released_ = false, ended_ = false;
    std::vector<uint8_t> atStart_, atEnd_;
};

} // namespace

TEST(DeviceEvents, DeliveredInPlaceAndAcknowledged) {
    Terminal t;
    simterm_set_session_id(t.get(), 0x0A0B);
    EventLog log;
    Session s(OpenThreaded(t, log));
    ASSERT_TRUE(s);
    const std::string data = "card 0042 at door 3";
    simterm_queue_event(t.get(), 0xFFFF, 10001, data.data(), int32_t(data.size()), 0);
    ASSERT_TRUE(log.WaitFor(1));
    auto e = log.Events()[0];
    EXPECT_EQ(e.context, log.context());
    EXPECT_EQ(e.code, 0xFFFF);
    EXPECT_EQ(e.length, int32_t(data.size()));
    EXPECT_EQ(std::string(e.data.begin(), e.data.end()), data);
    ASSERT_TRUE(WaitForReceived(t, 2000, 1));
    auto ack = t.Received(2000)[0];
    EXPECT_EQ(ack.length, 8u);
    EXPECT_EQ(ack.sessionId, 0x0A0B);
    EXPECT_EQ(ack.replyNumber, 10001);
    EXPECT_TRUE(ack.checksumOk);
}

TEST(DeviceEvents, EmptyAndLargestEventData) {
    simterm_set_name("Serial");
    Terminal t;
    EventLog log;
    Session s(OpenThreaded(t, log));
    simterm_set_name("TCP simulated terminal");
    std::vector<uint8_t> largest(1024, 0xA5);
    simterm_queue_event(t.get(), 1, 10101, nullptr, 0, 0);
    simterm_queue_event(t.get(), 2, 10102, largest.data(), int32_t(largest.size()), 0);
    ASSERT_TRUE(log.WaitFor(2));
    EXPECT_EQ(log.Events()[0].length, 0);
    EXPECT_EQ(log.Events()[1].data, largest);
}

TEST(DeviceEvents, SameNumberDeliveredOnceAcrossSessionsUnlessZero) {
    Terminal ta, tb;
    EventLog la, lb;
    Session a(OpenThreaded(ta, la));
    Session b(OpenThreaded(tb, lb));
    simterm_queue_event(ta.get(), 1, 20001, nullptr, 0, 0);
    ASSERT_TRUE(WaitForReceived(ta, 2000, 1)); // acknowledged once the number is recorded
    simterm_queue_event(tb.get(), 2, 20001, nullptr, 0, 0); // another terminal, same number right after
    ASSERT_TRUE(WaitForReceived(tb, 2000, 1));
    simterm_queue_event(ta.get(), 3, 20001, nullptr, 0, 0); // repeated
    for (int i = 0; i < 3; ++i) simterm_queue_event(ta.get(), 4, 0, nullptr, 0, 0);
    simterm_queue_event(ta.get(), 5, 20002, nullptr, 0, 0);
    Sync(a);
    Sync(b);
    ASSERT_TRUE(la.WaitFor(5));
    std::vector<int32_t> codes;
    for (auto& e : la.Events()) codes.push_back(e.code);
    EXPECT_EQ(codes, (std::vector<int32_t>{1, 4, 4, 4, 5}));
    EXPECT_TRUE(lb.Events().empty());
    EXPECT_EQ(AckNumbers(ta), (std::vector<uint16_t>{20001, 20001, 0, 0, 0, 20002}));
    EXPECT_EQ(AckNumbers(tb), (std::vector<uint16_t>{20001})) << "acknowledged though not delivered";
}

TEST(DeviceEvents, BeforeTheConnectAcknowledgedWithSessionIdZero) {
    Terminal t;
    simterm_set_session_id(t.get(), 99);
    simterm_queue_event(t.get(), 7, 30001, nullptr, 0, 0);
    EventLog log;
    Session s(OpenThreaded(t, log));
    ASSERT_TRUE(s);
    ASSERT_TRUE(WaitForReceived(t, 2000, 1));
    EXPECT_EQ(t.Received(2000)[0].sessionId, 0);
}

TEST(DeviceEvents, DamagedOrShortPacketsAreDroppedUnanswered) {
    Terminal t;
    EventLog log;
    Session s(OpenThreaded(t, log));
    uint8_t event[12];
    qelvan::BuildPacket(event, sizeof event, 500, 1, 40001, "data", 4);
    event[9] ^= 0x10;
    simterm_queue_raw(t.get(), event, sizeof event, 0);
    const uint8_t cutShort[] = {0xF4, 0x01, 0, 0, 1, 0}; // a 500 header cut short
    simterm_queue_raw(t.get(), cutShort, sizeof cutShort, 0);
    simterm_queue_raw(t.get(), cutShort, 1, 0);
    simterm_queue_event(t.get(), 2, 40002, nullptr, 0, 0);
    ASSERT_TRUE(log.WaitFor(1));
    Sync(s);
    EXPECT_EQ(log.Events().size(), 1u);
    EXPECT_EQ(log.Events()[0].code, 2);
    EXPECT_EQ(AckNumbers(t), (std::vector<uint16_t>{40002}));
}

TEST(DeviceEvents, ExtendedSessionWithoutCallbackAcknowledgesOnly) {
    Terminal t;
    Session s(QELVAN_INITEX(SimTermFile().c_str(), t.handle(), 0, 0, nullptr, 0, 0, nullptr));
    ASSERT_TRUE(s);
    simterm_queue_event(t.get(), 3, 50001, nullptr, 0, 0);
    EXPECT_TRUE(WaitForReceived(t, 2000, 1));
}

TEST(DeviceEvents, PollingSessionAcknowledgesOnlyWhileAnExchangeReads) {
    Terminal t;
    Session s(OpenPolling(t));
    simterm_queue_event(t.get(), 3, 50002, nullptr, 0, 0);
    EXPECT_FALSE(WaitForReceived(t, 2000, 1, 300));
    uint16_t word = 60;
    QELVAN_SENDCMD(s.get(), &word, nullptr, 0, 0, 100);
    EXPECT_EQ(word, 2000);
    EXPECT_EQ(AckNumbers(t), (std::vector<uint16_t>{50002}));
}

// While the reader runs a callback it reads nothing: a download started then
// gets no reply, and once its wait runs out it drains the transport itself,
// reading that reply into the receive buffer. The callback's bytes and the
// acknowledgement must not come from there.
TEST(DeviceEvents, CallbackBytesAndAcknowledgementOutlastADownloadsDrain) {
    constexpr uint16_t kNumber = 10201;
    Terminal t;
    LongCallback callback;
    Session s(QELVAN_INIT(SimTermFile().c_str(), t.handle(), 0, 0, LongCallback::Callback, callback.context(),
                          0, 1000));
    ASSERT_TRUE(s);
    const std::string data = "card 0042 at door 3";
    simterm_queue_event(t.get(), 9, kNumber, data.data(), int32_t(data.size()), 0);
    ASSERT_TRUE(callback.WaitStarted());

    std::vector<uint8_t> area(32, 0x5A); // echoed back in the reply
    uint16_t word = 321;
    QELVAN_READDATA1(s.get(), &word, area.data(), int32_t(area.size()), int32_t(area.size()), 0, 0);
    EXPECT_EQ(word, 0xFFFE) << "the reply was not taken in time";
    EXPECT_EQ(simterm_pending(t.get()), 0) << "the download drained it";
    ASSERT_TRUE(callback.Release());

    EXPECT_EQ(callback.atStart(), std::vector<uint8_t>(data.begin(), data.end()));
    EXPECT_EQ(callback.atEnd(), callback.atStart()) << "the bytes changed under the callback";
    ASSERT_TRUE(WaitForReceived(t, 2000, 1));
    EXPECT_EQ(AckNumbers(t), std::vector<uint16_t>{kNumber});
}
