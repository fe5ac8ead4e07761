#ifdef _WIN32

#include "bulk_fault_guard.h"

#include <windows.h>

#include <cstring>

namespace qelvan {

namespace {

struct JumpTarget {
    void* buffer[5]; // the five words that __builtin_setjmp keeps
    EXCEPTION_REGISTRATION_RECORD* chain;
};

// TlsGetValue neither allocates nor locks, so the handler may use it on any
// thread, whatever that thread was doing when it faulted.
DWORD TargetSlot() {
    static const DWORD slot = TlsAlloc();
    return slot;
}

// GCC 12 mistakes the segment-relative read inside NtCurrentTeb for an access
// to an empty array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
NT_TIB* ThreadBlock() {
    return reinterpret_cast<NT_TIB*>(NtCurrentTeb());
}
#pragma GCC diagnostic pop

LONG CALLBACK OnFault(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION) return EXCEPTION_CONTINUE_SEARCH;
    auto* target = static_cast<JumpTarget*>(TlsGetValue(TargetSlot()));
    if (target == nullptr) return EXCEPTION_CONTINUE_SEARCH;
    __builtin_longjmp(target->buffer, 1);
}

} // namespace

FaultGuardScope::FaultGuardScope() {
    if (TargetSlot() != TLS_OUT_OF_INDEXES) handler_ = AddVectoredExceptionHandler(1, OnFault);
}

FaultGuardScope::~FaultGuardScope() {
    if (handler_) RemoveVectoredExceptionHandler(handler_);
}

__attribute__((noinline)) bool GuardedCopy(void* dst, const void* src, size_t length) {
    if (length == 0) return true;
    const DWORD slot = TargetSlot();
    if (slot == TLS_OUT_OF_INDEXES) {
        std::memcpy(dst, src, length);
        return true;
    }
    JumpTarget target;
    target.chain = ThreadBlock()->ExceptionList;
    if (__builtin_setjmp(target.buffer)) {
        ThreadBlock()->ExceptionList = target.chain;
        TlsSetValue(slot, nullptr);
        return false;
    }
    TlsSetValue(slot, &target);
    std::memcpy(dst, src, length);
    TlsSetValue(slot, nullptr);
    return true;
}

} // namespace qelvan

#endif
