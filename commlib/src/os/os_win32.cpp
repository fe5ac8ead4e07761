// Win32 implementation of os.h: LoadLibraryA, CreateThread, manual-reset
// kernel events, GetTickCount.
#include "os.h"

#include <windows.h>

#include <new>

namespace qelvan::os {

namespace {

HANDLE AsHandle(void* p) {
    return static_cast<HANDLE>(p);
}

DWORD WINAPI ThreadEntry(LPVOID p);

struct StartBlock {
    ThreadProc proc;
    void* arg;
};

} // namespace

// A thread handle carries its start block, so that starting allocates once.
struct ThreadImpl {
    HANDLE handle;
    StartBlock start;
};

namespace {

DWORD WINAPI ThreadEntry(LPVOID p) {
    auto* start = static_cast<StartBlock*>(p);
    return start->proc(start->arg);
}

} // namespace

Library LibraryLoad(const char* fileName) {
    if (fileName == nullptr) return nullptr;
    return reinterpret_cast<Library>(::LoadLibraryA(fileName));
}

void* LibraryFunction(Library lib, const char* name) {
    if (lib == nullptr) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(reinterpret_cast<HMODULE>(lib), name));
}

void LibraryUnload(Library lib) {
    if (lib) ::FreeLibrary(reinterpret_cast<HMODULE>(lib));
}

Event EventCreate(bool initiallySet) {
    return static_cast<Event>(::CreateEventA(nullptr, TRUE, initiallySet ? TRUE : FALSE, nullptr));
}

void EventClose(Event ev) {
    if (ev) ::CloseHandle(AsHandle(ev));
}

void EventSet(Event ev) {
    ::SetEvent(AsHandle(ev));
}
void EventReset(Event ev) {
    ::ResetEvent(AsHandle(ev));
}

Wait EventWait(Event ev, uint32_t timeoutMs) {
    // INFINITE is 0xFFFFFFFF: keep every finite request finite.
    DWORD ms = timeoutMs == INFINITE ? INFINITE - 1 : timeoutMs;
    switch (::WaitForSingleObject(AsHandle(ev), ms)) {
    case WAIT_OBJECT_0:
        return Wait::Ok;
    case WAIT_TIMEOUT:
        return Wait::Timeout;
    default:
        return Wait::Error;
    }
}

Thread ThreadStart(ThreadProc proc, void* arg) {
    if (TakeThreadStartRefusal()) return nullptr;
    auto* th = new (std::nothrow) ThreadImpl{nullptr, {proc, arg}};
    if (th == nullptr) return nullptr;
    th->handle = ::CreateThread(nullptr, 0, ThreadEntry, &th->start, 0, nullptr);
    if (th->handle == nullptr) {
        delete th;
        return nullptr;
    }
    return th;
}

void ThreadJoin(Thread th) {
    if (th == nullptr) return;
    ::WaitForSingleObject(th->handle, INFINITE);
    ::CloseHandle(th->handle);
    delete th;
}

uint32_t TickCount() {
    return ::GetTickCount();
}

void SleepMs(uint32_t ms) {
    ::Sleep(ms);
}

} // namespace qelvan::os
