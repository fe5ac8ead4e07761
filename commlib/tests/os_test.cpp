// The platform layer: manual-reset events, threads, library loading.
#include "os/os.h"
#include "transport_files.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace qelvan;

namespace {

struct Waiter {
    os::Event event;
    os::Event started;
    std::atomic<int> result{-1};
};

uint32_t WaitProc(void* arg) {
    auto* w = static_cast<Waiter*>(arg);
    os::EventSet(w->started);
    w->result.store(int(os::EventWait(w->event, 5000)));
    return 0;
}

} // namespace

TEST(OsEvent, ManualResetStaysSetUntilReset) {
    os::Event ev = os::EventCreate(false);
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(os::EventWait(ev, 0), os::Wait::Timeout);
    EXPECT_EQ(os::EventWait(ev, 20), os::Wait::Timeout);
    os::EventSet(ev);
    EXPECT_EQ(os::EventWait(ev, 0), os::Wait::Ok);
    EXPECT_EQ(os::EventWait(ev, 1000), os::Wait::Ok);
    os::EventReset(ev);
    EXPECT_EQ(os::EventWait(ev, 0), os::Wait::Timeout);
    os::EventClose(ev);
    os::Event initially = os::EventCreate(true);
    EXPECT_EQ(os::EventWait(initially, 0), os::Wait::Ok);
    os::EventClose(initially);
    os::EventClose(nullptr);
}

// A waiter released by a set must not miss it because a reset follows at once.
TEST(OsEvent, SetThenResetReleasesAThreadThatWaits) {
    Waiter w;
    w.event = os::EventCreate(false);
    w.started = os::EventCreate(false);
    os::Thread th = os::ThreadStart(WaitProc, &w);
    ASSERT_NE(th, nullptr);
    ASSERT_EQ(os::EventWait(w.started, 5000), os::Wait::Ok);
    os::SleepMs(100); // let it block in its wait
    os::EventSet(w.event);
    os::EventReset(w.event);
    os::ThreadJoin(th);
    EXPECT_EQ(w.result.load(), int(os::Wait::Ok));
    os::EventClose(w.event);
    os::EventClose(w.started);
}

TEST(OsLibrary, MissingFilesAndFunctions) {
    EXPECT_EQ(os::LibraryLoad(nullptr), nullptr);
    EXPECT_EQ(os::LibraryLoad((qvtest::ProgramDirectory() + "no-such-library").c_str()), nullptr);
    os::Library lib = os::LibraryLoad(qvtest::VariantFile("noname").c_str());
    ASSERT_NE(lib, nullptr);
    EXPECT_NE(os::LibraryFunction(lib, "VARNEL_INIT"), nullptr);
    EXPECT_EQ(os::LibraryFunction(lib, "VARNEL_NAME"), nullptr);
    EXPECT_EQ(os::LibraryFunction(nullptr, "VARNEL_INIT"), nullptr);
    os::LibraryUnload(lib);
    os::LibraryUnload(nullptr);
}

TEST(OsClock, TickCountAdvancesAcrossASleep) {
    uint32_t before = os::TickCount();
    os::SleepMs(30);
    EXPECT_GE(uint32_t(os::TickCount() - before), 10u); // coarse: Windows ticks in ~16 ms steps
}
