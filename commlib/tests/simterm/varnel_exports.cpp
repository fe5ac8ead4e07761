// The simulated terminal's VARNEL_ entry points: every function of the
// transport interface, VARNEL_TERMINALREAD and the modem functions included.
#include "simterm_transport.h"
#include "varnel.h"

#if defined(_WIN32)
// extern "C" keeps the names unmangled, so a program that loads the library at run time can look
// them up by their plain names.
#define VARNEL_EXPORT extern "C" __declspec(dllexport)
#else
// Keeps the functions visible even when the library is built with hidden visibility as the
// default.
#define VARNEL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// p1 must be a SimTerm pointer cast to an integer, and the value returned is the handle that the
// other functions take.
VARNEL_EXPORT intptr_t VARNEL_CALL VARNEL_INIT(intptr_t p1, intptr_t p2, intptr_t p3) {
    return simterm_transport_init(p1, p2, p3);
}
VARNEL_EXPORT int32_t VARNEL_CALL VARNEL_CLOSE(intptr_t h) { return simterm_transport_close(h); }
VARNEL_EXPORT int32_t VARNEL_CALL VARNEL_SEND(intptr_t h, const void* b, int32_t n) {
    return simterm_transport_send(h, b, n);
}
VARNEL_EXPORT int32_t VARNEL_CALL VARNEL_READ(intptr_t h, void* b, int32_t c, int32_t t) {
    return simterm_transport_read(h, b, c, t);
}
VARNEL_EXPORT int32_t VARNEL_CALL VARNEL_TERMINALREAD(intptr_t h) { return simterm_transport_terminalread(h); }
VARNEL_EXPORT const char* VARNEL_CALL VARNEL_NAME(void* unused) { return simterm_transport_name(unused); }
VARNEL_EXPORT int32_t VARNEL_CALL VARNEL_SENDTOMODEM(intptr_t h, const char* text, int32_t n) {
    return simterm_transport_sendtomodem(h, text, n);
}
// n is passed on but has no effect; the buffer must have room for 1023 characters and a
// terminator.
VARNEL_EXPORT int32_t VARNEL_CALL VARNEL_READFROMMODEM(intptr_t h, char* b, int32_t n, int32_t t) {
    return simterm_transport_readfrommodem(h, b, n, t);
}
