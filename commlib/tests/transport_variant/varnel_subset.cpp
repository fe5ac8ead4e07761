// The simulated terminal's transport entry points, built several times: the
// full transport, and variants without the functions that their WITHOUT_
// definitions name. Every function forwards to the simulated terminal.
#include "simterm_transport.h"
#include "varnel.h"

#if defined(_WIN32)
// Unmangled names let each variant be searched for the same plain function names, so a function
// left out shows up as a failed lookup.
#define VARNEL_EXPORT extern "C" __declspec(dllexport)
#else
#define VARNEL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#ifndef WITHOUT_INIT
// Forwards to the same simulated terminal as the full transport, so variants differ only in which
// functions they export, not in behaviour.
VARNEL_EXPORT intptr_t VARNEL_CALL VARNEL_INIT(intptr_t p1, intptr_t p2, intptr_t p3) {
    return simterm_transport_init(p1, p2, p3);
}
#endif
#ifndef WITHOUT_CLOSE
VARNEL_EXPORT int32_t VARNEL_CALL VARNEL_CLOSE(intptr_t h) { return simterm_transport_close(h); }
#endif
#ifndef WITHOUT_SEND
VARNEL_EXPORT int32_t VARNEL_CALL VARNEL_SEND(intptr_t h, const void* b, int32_t n) {
    return simterm_transport_send(h, b, n);
}
#endif
#ifndef WITHOUT_READ
VARNEL_EXPORT int32_t VARNEL_CALL VARNEL_READ(intptr_t h, void* b, int32_t c, int32_t t) {
    return simterm_transport_read(h, b, c, t);
}
#endif
#ifndef WITHOUT_TERMINALREAD
// Within this interface, this is the call that cuts a waiting read short; a variant without it
// leaves such reads to run until data or their time-out.
VARNEL_EXPORT int32_t VARNEL_CALL VARNEL_TERMINALREAD(intptr_t h) { return simterm_transport_terminalread(h); }
#endif
#ifndef WITHOUT_NAME
VARNEL_EXPORT const char* VARNEL_CALL VARNEL_NAME(void* unused) { return simterm_transport_name(unused); }
#endif
#ifndef WITHOUT_MODEM
// WITHOUT_MODEM removes both modem functions together, so no variant has just one of them.
VARNEL_EXPORT int32_t VARNEL_CALL VARNEL_SENDTOMODEM(intptr_t h, const char* text, int32_t n) {
    return simterm_transport_sendtomodem(h, text, n);
}
VARNEL_EXPORT int32_t VARNEL_CALL VARNEL_READFROMMODEM(intptr_t h, char* b, int32_t n, int32_t t) {
    return simterm_transport_readfrommodem(h, b, n, t);
}
#endif
