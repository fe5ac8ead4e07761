// POSIX implementation of os.h: dlopen, pthreads, condition-variable events on
// the monotonic clock.
#include "os.h"

#include <dlfcn.h>
#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <new>

namespace qelvan::os {

// `sets` counts EventSet calls, so that a waiter released by a set is not
// held back by a reset that follows at once: a set releases every thread that
// waits at that moment, as a kernel event does.
struct EventImpl {
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    bool set;
    uint64_t sets;
};

struct ThreadImpl {
    pthread_t thread;
    ThreadProc proc;
    void* arg;
};

namespace {

timespec DeadlineAfter(uint32_t ms) {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    ts.tv_sec += ms / 1000;
    ts.tv_nsec += long(ms % 1000) * 1000000L;
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000L;
    }
    return ts;
}

bool InitMonotonicCond(pthread_cond_t* cond) {
    pthread_condattr_t attr;
    if (pthread_condattr_init(&attr) != 0) return false;
    bool ok = pthread_condattr_setclock(&attr, CLOCK_MONOTONIC) == 0 && pthread_cond_init(cond, &attr) == 0;
    pthread_condattr_destroy(&attr);
    return ok;
}

void* ThreadEntry(void* p) {
    auto* th = static_cast<ThreadImpl*>(p);
    th->proc(th->arg);
    return nullptr;
}

} // namespace

Library LibraryLoad(const char* fileName) {
    if (fileName == nullptr) return nullptr;
    return static_cast<Library>(dlopen(fileName, RTLD_NOW | RTLD_LOCAL));
}

void* LibraryFunction(Library lib, const char* name) {
    return lib ? dlsym(lib, name) : nullptr;
}

void LibraryUnload(Library lib) {
    if (lib) dlclose(lib);
}

Event EventCreate(bool initiallySet) {
    auto* ev = new (std::nothrow) EventImpl;
    if (ev == nullptr) return nullptr;
    if (pthread_mutex_init(&ev->mutex, nullptr) != 0) {
        delete ev;
        return nullptr;
    }
    if (!InitMonotonicCond(&ev->cond)) {
        pthread_mutex_destroy(&ev->mutex);
        delete ev;
        return nullptr;
    }
    ev->set = initiallySet;
    ev->sets = 0;
    return ev;
}

void EventClose(Event ev) {
    if (ev == nullptr) return;
    pthread_cond_destroy(&ev->cond);
    pthread_mutex_destroy(&ev->mutex);
    delete ev;
}

void EventSet(Event ev) {
    pthread_mutex_lock(&ev->mutex);
    ev->set = true;
    ev->sets++;
    pthread_cond_broadcast(&ev->cond);
    pthread_mutex_unlock(&ev->mutex);
}

void EventReset(Event ev) {
    pthread_mutex_lock(&ev->mutex);
    ev->set = false;
    pthread_mutex_unlock(&ev->mutex);
}

Wait EventWait(Event ev, uint32_t timeoutMs) {
    timespec deadline = DeadlineAfter(timeoutMs);
    pthread_mutex_lock(&ev->mutex);
    // A poll must not enter the kernel: a timed wait that expires at once
    // still costs the timer's slack, tens of microseconds.
    int rc = timeoutMs == 0 ? ETIMEDOUT : 0;
    const uint64_t setsBefore = ev->sets;
    while (!ev->set && ev->sets == setsBefore && rc == 0)
        rc = pthread_cond_timedwait(&ev->cond, &ev->mutex, &deadline);
    bool set = ev->set || ev->sets != setsBefore;
    pthread_mutex_unlock(&ev->mutex);
    if (set) return Wait::Ok;
    return rc == ETIMEDOUT ? Wait::Timeout : Wait::Error;
}

Thread ThreadStart(ThreadProc proc, void* arg) {
    if (TakeThreadStartRefusal()) return nullptr;
    auto* th = new (std::nothrow) ThreadImpl{{}, proc, arg};
    if (th == nullptr) return nullptr;
    if (pthread_create(&th->thread, nullptr, ThreadEntry, th) != 0) {
        delete th;
        return nullptr;
    }
    return th;
}

void ThreadJoin(Thread th) {
    if (th == nullptr) return;
    pthread_join(th->thread, nullptr);
    delete th;
}

uint32_t TickCount() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

void SleepMs(uint32_t ms) {
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

} // namespace qelvan::os
