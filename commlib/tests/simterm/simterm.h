/* simterm.h - a simulated terminal behind the VARNEL_ transport interface.
 *
 * The terminals live in simterm_core, which tests link and script through
 * these functions. The library under test loads a transport by file name like
 * any other: `simterm` has every VARNEL_ function, the variants
 * (simterm_noinit, _noclose, _nosend, _noread, _noterminalread, _noname,
 * _nomodem) lack the ones they name. Each transport forwards to simterm_core,
 * so tests and library see the same terminals.
 *
 * A SimTerm is one terminal. Pass its pointer as VARNEL_INIT's first value
 * (QELVAN_INIT's p1); VARNEL_INIT returns it as the transport handle (or 0 when
 * the terminal is told to fail). The test owns it: simterm_create, then
 * simterm_destroy after the session is closed.
 *
 * What the terminal does with a request (VARNEL_SEND), in this order:
 *   1. records it (every packet, also one whose send is made to fail);
 *   2. a send told to fail returns 0 and does nothing else;
 *   3. a handler installed for the command code runs (simterm_set_handler);
 *   4. else the next scripted reply for the code is used (simterm_script);
 *   5. else the built-in terminal answers: 1000 connect with 2000 (or 2005 when
 *      authentication is required) and the session id as value; 1102 with 2000
 *      when the answer matches the key (or 2001); 1001 with 2000; event
 *      acknowledgements (2000) get nothing; any other command 2000, value 0,
 *      with the request's data echoed back.
 * Packets queued for the library come out of VARNEL_READ in the order of
 * their due time (queue time + delay). VARNEL_TERMINALREAD makes a pending read
 * return 0 at once, unless the read is stalled (simterm_stall_next_read); a
 * VARNEL_TERMINALREAD while no read is pending has no effect.
 */
#ifndef SIMTERM_H
#define SIMTERM_H

#include <stdint.h>

#if defined(_WIN32)
#define SIMTERM_CALL __cdecl
#if defined(SIMTERM_BUILD)
#define SIMTERM_API __declspec(dllexport)
#else
#define SIMTERM_API __declspec(dllimport)
#endif
#else
#define SIMTERM_CALL
#define SIMTERM_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SimTerm SimTerm;

/* A command handler: gets every request with its code (the whole packet, header
 * included) and answers by queueing packets, or stays silent. It runs on the
 * thread that called VARNEL_SEND, without the terminal's lock held. */
typedef void(SIMTERM_CALL* SimHandler)(void* context, SimTerm* term, const uint8_t* packet, int32_t length);
/* Releases a handler's context when the handler is replaced or the terminal destroyed. */
typedef void(SIMTERM_CALL* SimDispose)(void* context);

/* One scripted reply, consumed by one request of its command. */
typedef struct SimReply {
    uint16_t code;        /* reply code */
    uint16_t value;       /* the reply's sessionId word */
    int32_t delayMs;      /* queued this long after the request */
    int32_t numberOffset; /* reply number = the request's number + this (-1: stale) */
    int32_t silent;       /* non-zero: no reply at all */
    int32_t corrupt;      /* non-zero: the checksum is wrong */
    const void* data;     /* reply data (copied), may be null */
    int32_t dataLength;
} SimReply;

SIMTERM_API SimTerm* SIMTERM_CALL simterm_create(void);
SIMTERM_API void SIMTERM_CALL simterm_destroy(SimTerm* term);

/* Process-wide: the text VARNEL_NAME returns (default "TCP simulated terminal"). */
SIMTERM_API void SIMTERM_CALL simterm_set_name(const char* name);

/* The terminal's configuration. */
SIMTERM_API void SIMTERM_CALL simterm_set_session_id(SimTerm* term, uint16_t id);
SIMTERM_API void SIMTERM_CALL simterm_set_init_fails(SimTerm* term, int32_t fails);
/* Authentication: required or not; the key the answer must match; refuse every answer. */
SIMTERM_API void SIMTERM_CALL simterm_set_auth(SimTerm* term, int32_t required, uint32_t key,
                                               int32_t refuseAll);
/* The next `count` sends return 0 (they are recorded, with failed set). */
SIMTERM_API void SIMTERM_CALL simterm_fail_sends(SimTerm* term, int32_t count);
/* Records packets received (default on); off keeps the terminal allocation-free. */
SIMTERM_API void SIMTERM_CALL simterm_set_recording(SimTerm* term, int32_t on);

/* Handlers and scripts per command code. A null handler removes one. */
SIMTERM_API void SIMTERM_CALL simterm_set_handler(SimTerm* term, uint16_t command, SimHandler handler,
                                                  void* context, SimDispose dispose);
SIMTERM_API void SIMTERM_CALL simterm_script(SimTerm* term, uint16_t command, const SimReply* replies,
                                             int32_t count);

/* Queues a packet for the library: built with a correct checksum, or raw bytes. */
SIMTERM_API void SIMTERM_CALL simterm_queue_packet(SimTerm* term, uint16_t command, uint16_t sessionIdWord,
                                                   uint16_t replyNumber, const void* data, int32_t dataLength,
                                                   int32_t delayMs);
SIMTERM_API void SIMTERM_CALL simterm_queue_raw(SimTerm* term, const void* bytes, int32_t length,
                                                int32_t delayMs);
/* Queues a packet without copying it: VARNEL_READ copies the bytes when it
 * delivers the packet, so they must stay valid and unchanged until then (or
 * until the terminal is destroyed). For replies built once and served often. */
SIMTERM_API void SIMTERM_CALL simterm_queue_shared(SimTerm* term, const void* bytes, int32_t length,
                                                   int32_t delayMs);
/* A device event: command 500, the event code, its number and data. */
SIMTERM_API void SIMTERM_CALL simterm_queue_event(SimTerm* term, uint16_t eventCode, uint16_t number,
                                                  const void* data, int32_t dataLength, int32_t delayMs);
/* Packets queued and not yet read. */
SIMTERM_API int32_t SIMTERM_CALL simterm_pending(SimTerm* term);

/* The next VARNEL_READ ignores VARNEL_TERMINALREAD, returns after stallMs and
 * delivers the given packet (length 0: nothing). */
SIMTERM_API void SIMTERM_CALL simterm_stall_next_read(SimTerm* term, int32_t stallMs, const void* packet,
                                                      int32_t length);

/* The next VARNEL_READ ignores its time-out and the queue: it waits for a
 * VARNEL_TERMINALREAD and then delivers the given packet, as a read whose
 * packet arrived just as it was interrupted. Counted in stalledReads. */
SIMTERM_API void SIMTERM_CALL simterm_hold_next_read(SimTerm* term, const void* packet, int32_t length);

/* VARNEL_READ and VARNEL_READFROMMODEM become pending (interruptible) only delayMs after they are called,
 * as with a transport that first has to set its read up: a VARNEL_TERMINALREAD
 * in that time is lost. 0, the default: pending at once. */
SIMTERM_API void SIMTERM_CALL simterm_set_read_pending_delay(SimTerm* term, int32_t delayMs);

/* VARNEL_TERMINALREAD interrupts only delayMs after it is called, and returns
 * then, as with a transport that first has to reach its line. 0, the default:
 * at once. */
SIMTERM_API void SIMTERM_CALL simterm_set_terminalread_delay(SimTerm* term, int32_t delayMs);

/* Modem: a text sent to the modem that begins with `prefix` is answered with
 * `answer` after delayMs (the answer holds any echo). A later rule for the
 * same prefix replaces it; without a rule the modem stays silent. */
SIMTERM_API void SIMTERM_CALL simterm_modem_answer(SimTerm* term, const char* prefix, const char* answer,
                                                   int32_t delayMs);

/* The same rule, answered with a packet instead of a modem text: reply `code`,
 * value 0, numbered as the last request the terminal received, as a terminal
 * whose line is already up answers what reaches it. */
SIMTERM_API void SIMTERM_CALL simterm_modem_answer_packet(SimTerm* term, const char* prefix, uint16_t code,
                                                          int32_t delayMs);

/* Queues `answer` for VARNEL_READFROMMODEM after delayMs, whatever was sent:
 * an answer that comes late, or unasked. */
SIMTERM_API void SIMTERM_CALL simterm_modem_queue_answer(SimTerm* term, const char* answer, int32_t delayMs);

/* VARNEL_SENDTOMODEM returns delayMs after the text went out, as a transport
 * that waits on the line would: an answer due at once is read meanwhile. */
SIMTERM_API void SIMTERM_CALL simterm_set_modem_send_delay(SimTerm* term, int32_t delayMs);

/* What the terminal received. */
SIMTERM_API int32_t SIMTERM_CALL simterm_received_count(SimTerm* term);
/* Copies packet `index` into out (at most capacity bytes); returns its length
 * (-1: no such packet). *failed tells whether its send was made to fail. */
SIMTERM_API int32_t SIMTERM_CALL simterm_received(SimTerm* term, int32_t index, void* out, int32_t capacity,
                                                  int32_t* failed);
SIMTERM_API int32_t SIMTERM_CALL simterm_modem_sent_count(SimTerm* term);
SIMTERM_API int32_t SIMTERM_CALL simterm_modem_sent(SimTerm* term, int32_t index, char* out,
                                                    int32_t capacity);

/* Calls of the transport functions, and the values VARNEL_INIT received. */
typedef struct SimCounters {
    int32_t inits, closes, sends, reads, terminalReads, modemSends, modemReads;
    intptr_t p2, p3;
    int32_t stalledReads;  /* reads that began stalled (simterm_stall_next_read, _hold_next_read) */
    int32_t readsReturned; /* VARNEL_READ calls that have returned (reads - readsReturned are running) */
    int32_t readsOutlastingInterrupt; /* reads (packet or modem) that ran out their time-out
                                         although a VARNEL_TERMINALREAD came while they ran */
    int32_t modemReadsAfterAnswer;    /* VARNEL_READFROMMODEM calls begun since one last
                                         delivered an answer */
} SimCounters;
SIMTERM_API SimCounters SIMTERM_CALL simterm_counters(SimTerm* term);

#ifdef __cplusplus
}
#endif

#endif /* SIMTERM_H */
