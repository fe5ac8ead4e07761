// Many set-ups and closes in a row leave no thread, handle or memory behind
// (memory: LeakSanitizer in the native build reports at exit).
#include "sim_terminal.h"
#include "transport_files.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#include <tlhelp32.h>
#else
#include <dirent.h>
#endif

#include <chrono>
#include <thread>

using namespace qvtest;

namespace {

// Counts the threads of this process. If the listing cannot be opened on Linux, the result is 0.
int ThreadCount() {
    int count = 0;
#if defined(_WIN32)
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 te{};
    // Thread32First fails unless the structure's size is set beforehand.
    te.dwSize = sizeof te;
    // The snapshot holds the threads of the whole system, so they are filtered by owner.
    for (BOOL ok = Thread32First(snap, &te); ok; ok = Thread32Next(snap, &te))
        if (te.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    CloseHandle(snap);
#else
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.') ++count;
        closedir(dir);
    }
#endif
    return count;
}

// On Linux the descriptor that reads the directory is itself listed, so the count is one too high
// each time; this cancels out when two counts are compared.
long HandleCount() {
#if defined(_WIN32)
    DWORD n = 0;
    GetProcessHandleCount(GetCurrentProcess(), &n);
    return long(n);
#else
    long count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.') ++count;
        closedir(dir);
    }
    return count;
#endif
}

// Threads that a library or the runtime starts lazily may appear on first use;
// one warm-up cycle happens before the baseline is taken.
struct Baseline {
    int threads = ThreadCount();
    long handles = HandleCount();
};

} // namespace

// Each session closes at the end of its scope, before the next one opens. The warm-up cycle counts
// too, which gives 1001 set-ups and closes.
TEST(Lifecycle, ThousandThreadedCyclesLeaveNothingBehind) {
    Terminal t;
    EventLog log;
    { Session warm(OpenThreaded(t, log)); }
    Baseline before;
    for (int i = 0; i < 1000; ++i) {
        Session s(OpenThreaded(t, log));
        ASSERT_TRUE(s) << "cycle " << i;
    }
    EXPECT_EQ(ThreadCount(), before.threads);
    EXPECT_EQ(HandleCount(), before.handles);
    SimCounters c = simterm_counters(t.get());
    EXPECT_EQ(c.inits, 1001);
    EXPECT_EQ(c.closes, 1001);
}

// Each round fails in four ways: the connect is refused, the transport's set-up fails, the modem
// functions are absent, and the modem answers ERROR. A failed set-up returns no handle, so the
// test has nothing to close and the library must release everything itself.
TEST(Lifecycle, FailedSetupsAndModemAndPollingCyclesLeaveNothingBehind) {
    Terminal t;
    EventLog log;
    { Session warm(OpenThreaded(t, log)); }
    simterm_modem_answer(t.get(), "AT", "AT\r\r\nERROR\r\n", 0);
    Baseline before;
    for (int i = 0; i < 200; ++i) {
        t.Script(1000, {Reply(2001)});
        ASSERT_EQ(OpenThreaded(t, log), nullptr);
        simterm_set_init_fails(t.get(), 1);
        ASSERT_EQ(OpenThreaded(t, log), nullptr);
        // Without this reset, the last set-up would fail in the transport before it reached the
        // modem.
        simterm_set_init_fails(t.get(), 0);
        ASSERT_EQ(QELVAN_INITEX(VariantFile("nomodem").c_str(), t.handle(), 0, 0, nullptr, 0, 0, "1"), nullptr);
        ASSERT_EQ(QELVAN_INITEX(SimTermFile().c_str(), t.handle(), 0, 0, nullptr, 0, 0, "1"), nullptr)
            << "a modem that refuses";
    }
    for (int i = 0; i < 10; ++i) {
        Session s(OpenPolling(t));
        ASSERT_TRUE(s);
    }
    EXPECT_EQ(ThreadCount(), before.threads);
    EXPECT_EQ(HandleCount(), before.handles);
}
