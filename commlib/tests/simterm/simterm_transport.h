// The simulated terminal's transport functions. varnel_exports.cpp exports them
// under the VARNEL_ names; the transport variants forward a subset to them.
#pragma once

#include "simterm.h"

#ifdef __cplusplus
extern "C" {
#endif

// p1 carries the SimTerm pointer as an integer, and on success the same value comes back as the
// handle for the other calls. 0 means failure.
SIMTERM_API intptr_t SIMTERM_CALL simterm_transport_init(intptr_t p1, intptr_t p2, intptr_t p3);
SIMTERM_API int32_t SIMTERM_CALL simterm_transport_close(intptr_t handle);
SIMTERM_API int32_t SIMTERM_CALL simterm_transport_send(intptr_t handle, const void* bytes, int32_t length);
// Returns the number of bytes copied, or 0 when the wait timed out or was interrupted.
SIMTERM_API int32_t SIMTERM_CALL simterm_transport_read(intptr_t handle, void* buffer, int32_t capacity,
                                                        int32_t timeoutMs);
// Ends the reads pending on this handle, from another thread.
SIMTERM_API int32_t SIMTERM_CALL simterm_transport_terminalread(intptr_t handle);
SIMTERM_API const char* SIMTERM_CALL simterm_transport_name(void* unused);
SIMTERM_API int32_t SIMTERM_CALL simterm_transport_sendtomodem(intptr_t handle, const char* text,
                                                               int32_t length);
// commandLength is ignored and says nothing about the buffer's size. Returns 1 with a terminated
// string, or 0 without touching the buffer.
SIMTERM_API int32_t SIMTERM_CALL simterm_transport_readfrommodem(intptr_t handle, char* buffer,
                                                                 int32_t commandLength, int32_t timeoutMs);

#ifdef __cplusplus
}
#endif
