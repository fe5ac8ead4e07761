/* varnel.h - the functions a transport library exports for qelvanlink.
 *
 * qelvanlink loads a transport library by file name and looks these functions
 * up by name. The transport carries packets as opaque byte blocks: one
 * VARNEL_SEND per packet, one whole packet per VARNEL_READ.
 *
 * Required: VARNEL_INIT, VARNEL_CLOSE, VARNEL_SEND, VARNEL_READ.
 * Optional: VARNEL_TERMINALREAD (without it the library pauses its reader at
 *           safe points instead of interrupting its read).
 * QELVAN_INIT also requires VARNEL_NAME; a modem session (QELVAN_INITEX with a
 * phone number) also requires VARNEL_SENDTOMODEM and VARNEL_READFROMMODEM.
 *
 * Threads: VARNEL_READ and VARNEL_READFROMMODEM run on the session's reader
 * thread, which also sends event acknowledgements with VARNEL_SEND; requests,
 * VARNEL_TERMINALREAD and VARNEL_SENDTOMODEM come from the caller's thread. A
 * transport must accept a send or VARNEL_TERMINALREAD on one thread while a
 * read is pending on another. Time-outs are in milliseconds.
 */
#ifndef VARNEL_H
#define VARNEL_H

#include <stdint.h>

#if defined(_WIN32)
#define VARNEL_CALL __cdecl
#else
#define VARNEL_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the transport with three values passed unchanged from the set-up call.
 * Returns the handle that every other function receives; 0 = failure. */
typedef intptr_t(VARNEL_CALL* VARNEL_INIT_FN)(intptr_t p1, intptr_t p2, intptr_t p3);

/* Closes the handle. The result is ignored. */
typedef int32_t(VARNEL_CALL* VARNEL_CLOSE_FN)(intptr_t handle);

/* Sends one whole packet. Non-zero = sent; 0 = not sent. */
typedef int32_t(VARNEL_CALL* VARNEL_SEND_FN)(intptr_t handle, const void* bytes, int32_t length);

/* Waits up to timeoutMs for one packet and writes it whole into buffer (at
 * most capacity bytes). Returns its byte count; 0 = nothing arrived. */
typedef int32_t(VARNEL_CALL* VARNEL_READ_FN)(intptr_t handle, void* buffer, int32_t capacity,
                                             int32_t timeoutMs);

/* Makes a VARNEL_READ pending on another thread return soon. Result ignored.
 * The library calls it again, after growing pauses (1 to 100 ms), until that
 * read has returned, so a call that comes before the read is pending may end
 * nothing; a call while no read is pending must do no harm. */
typedef int32_t(VARNEL_CALL* VARNEL_TERMINALREAD_FN)(intptr_t handle);

/* The transport's name, a NUL-terminated text. Called before VARNEL_INIT; the
 * argument must not be used. A name beginning "TCP" gives a session a 65536-byte
 * receive buffer, any other name 1032 bytes. */
typedef const char*(VARNEL_CALL* VARNEL_NAME_FN)(void* unused);

/* Sends an AT command text to the modem. Result ignored. */
typedef int32_t(VARNEL_CALL* VARNEL_SENDTOMODEM_FN)(intptr_t handle, const char* text, int32_t length);

/* Waits up to timeoutMs for the modem's answer to the command of commandLength
 * characters just sent, and writes it into buffer as NUL-terminated text (the
 * buffer holds at least 1032 bytes). Non-zero = an answer is in the buffer. */
typedef int32_t(VARNEL_CALL* VARNEL_READFROMMODEM_FN)(intptr_t handle, char* buffer, int32_t commandLength,
                                                      int32_t timeoutMs);

#ifdef __cplusplus
}
#endif

#endif /* VARNEL_H */
