// The library's only platform interface: library loading, threads, manual-reset
// events, tick count and sleep. os_win32.cpp and os_posix.cpp implement it.
//
// Every wait takes a relative time-out in milliseconds and returns ok, timeout
// or error on both platforms. Handles are opaque; each has one owner.
#pragma once

#include <cstdint>

namespace qelvan::os {

enum class Wait { Ok, Timeout, Error };

// Dynamic libraries.
struct LibraryImpl;
using Library = LibraryImpl*;
Library LibraryLoad(const char* fileName);            // null on failure
void* LibraryFunction(Library lib, const char* name); // null when absent
void LibraryUnload(Library lib);                      // null is ignored

// Manual-reset events: stay set until reset; a wait on a set event returns at once.
struct EventImpl;
using Event = EventImpl*;
Event EventCreate(bool initiallySet); // null on failure
void EventClose(Event ev);            // null is ignored
void EventSet(Event ev);
void EventReset(Event ev);
Wait EventWait(Event ev, uint32_t timeoutMs);

// Threads. The procedure runs with `arg`; ThreadJoin waits for its end and
// releases the handle.
using ThreadProc = uint32_t (*)(void* arg);
struct ThreadImpl;
using Thread = ThreadImpl*;
Thread ThreadStart(ThreadProc proc, void* arg); // null on failure
void ThreadJoin(Thread th);                     // null is ignored

// The next `count` ThreadStart calls of the process fail as if the system had
// refused the thread, so that tests reach the library's answer to that.
void RefuseThreadStarts(int count);
bool TakeThreadStartRefusal(); // ThreadStart's check: true when this start must fail

// Milliseconds since an arbitrary start; wraps at 2^32.
uint32_t TickCount();
void SleepMs(uint32_t ms);

} // namespace qelvan::os
