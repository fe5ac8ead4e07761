/* qelvanlink.h - talking to attendance terminals.
 *
 * A session with one terminal is opened with QELVAN_INIT or QELVAN_INITEX,
 * used through the other exports and ended with QELVAN_CLOSE. The session
 * reaches its terminal through a transport library named by file and bound at
 * run time (see varnel.h). Every request and reply is one checksummed packet
 * with an 8-byte header.
 *
 * Units and conventions
 *   - Every time-out is in milliseconds; a negative time-out counts as 0.
 *   - Every export uses the cdecl convention; results are signed 32-bit.
 *   - A "command word" is the caller's unsigned 16-bit word: in, the command
 *     code to send; out, the terminal's reply code, or one of the sentinels
 *     below (as 16-bit two's complement).
 *   - The caller owns every buffer it passes; the library keeps no pointer to
 *     one after the call returns. The session handle is owned by the library
 *     from set-up until QELVAN_CLOSE, after which it must not be used.
 *
 * Sentinels written into a command word
 *   -2 (0xFFFE)  no usable reply: the exchange used all its attempts, or the
 *                handle or command word was null
 *   -3 (0xFFFD)  the request does not fit the session's receive buffer (or its
 *                length is negative, or data is null while a length is given)
 *   -5 (0xFFFB)  a chunked read failed (capacity too small, damaged or missing chunks)
 *
 * Threads
 *   - One caller thread at a time may drive a session; different sessions may
 *     be driven from different threads.
 *   - A session with a reader thread (QELVAN_INIT with a callback, every
 *     QELVAN_INITEX session) receives device events on that thread and calls
 *     the event callback there. The callback's data lies in the reader's own
 *     copy of the event and is valid only during the call. The callback must not
 *     call the exports for its own session; it delays every reply of the
 *     session while it runs, and the terminal is acknowledged after it returns.
 *   - A session opened by QELVAN_INIT without a callback is in polling mode:
 *     no reader thread; each exchange reads the transport itself, and device
 *     events read then are acknowledged but not delivered.
 *   - Device events are delivered once per event number, process-wide: an
 *     event whose non-zero number equals that of the event last delivered (by
 *     any session) is acknowledged again but not delivered again.
 *   - QELVAN_LASTERROR reports the most recent set-up of the process, on any thread.
 *
 * Receive buffer
 *   QELVAN_INIT: 65536 bytes when the transport's VARNEL_NAME begins "TCP"
 *   (case-sensitive), otherwise 1032 bytes. QELVAN_INITEX: always 1032 bytes,
 *   the frame size that every terminal link carries (INITEX does not ask the
 *   transport's name). A request's 8 + data bytes must fit it; upload chunks
 *   carry its size less 8.
 *
 * Authentication
 *   When the terminal answers the connect with 2005, the session authenticates
 *   with an answer derived from authKey, the session id that the terminal
 *   assigned and four fixed byte values that the terminals check, set when
 *   the library is built (QV_AUTH_BYTE_0..3, by default 0x3C, 0xA5, 0x69,
 *   0xD2; see src/auth.h); a terminal that does not ask ignores authKey.
 *
 * Received packets
 *   A packet whose checksum is wrong, or that is shorter than its 8-byte
 *   header, is dropped without an answer: such a device event is neither
 *   delivered nor acknowledged. Replies numbered below the session's reply
 *   number less 1 are dropped as stale. With a reader thread, a reply is
 *   handed over only to an exchange attempt that waits for it, once per wait:
 *   one that comes after its wait ran out, or a second answer within one
 *   wait, is dropped too, and the reader reads on. Without a reader thread,
 *   reads take at most 1032 bytes, so longer replies are lost in polling mode.
 *
 * Reader threads
 *   The reader never runs while the caller's thread sends a request: it is
 *   paused at safe points (before each read and right after a read returns),
 *   not suspended. To end the reader's read (before each request, at a modem
 *   command and when closing) the library calls VARNEL_TERMINALREAD and, for as
 *   long as the reader stays inside VARNEL_READ, calls it again after pauses
 *   growing from 1 to 100 ms, since a call that comes just before the read is
 *   pending ends nothing. A reader still inside VARNEL_READ the reply time-out
 *   + 5000 ms after the first call is replaced; the replaced one, when its
 *   read returns, delivers, acknowledges and hands over nothing, and
 *   QELVAN_CLOSE waits for it before it closes the transport. When no new
 *   reader thread can be started, the stuck one stays. Closing and the pause
 *   before a request also repeat the call while the reader is inside
 *   VARNEL_READFROMMODEM. A packet that
 *   the reader read just before a chunked read held it is dropped once the
 *   chunked read has read into the receive buffer, which held that packet.
 */
#ifndef QELVANLINK_H
#define QELVANLINK_H

#include <stdint.h>

#if defined(_WIN32)
#define QELVAN_CALL __cdecl
#if defined(QELVANLINK_BUILD)
#define QELVAN_API __declspec(dllexport)
#else
#define QELVAN_API
#endif
#else
#define QELVAN_CALL
#define QELVAN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Device event callback: context as passed at set-up, the event code (0 to
 * 65535), the data length (bytes behind the 8-byte header) and the data. Runs
 * on the session's reader thread; the data is valid only during the call. */
typedef void(QELVAN_CALL* QELVAN_EVENT_CALLBACK)(intptr_t context, int32_t eventCode, int32_t dataLength,
                                                 const void* data);

/* QELVAN_LASTERROR values after a set-up. */
#define QELVAN_OK 0
#define QELVAN_ERR_TRANSPORT_FUNCTION (-1) /* a required VARNEL_ function is missing */
#define QELVAN_ERR_TRANSPORT_INIT (-2)     /* VARNEL_INIT returned 0 */
#define QELVAN_ERR_EVENTS (-3)             /* the session's events could not be created */
#define QELVAN_ERR_CONNECTING (-4)         /* only while connecting; never a final value */
#define QELVAN_ERR_THREAD (-5)             /* the reader thread could not be started */
#define QELVAN_ERR_AUTH (-6)               /* authentication asked for and refused */
#define QELVAN_ERR_CONNECT (-7)            /* the connect got neither 2000 nor 2005 */
#define QELVAN_ERR_MODEM (-100)            /* modem session: dial or connect failed */

/* Opens a session.
 *   transportFile     file name of the transport library (as the platform's
 *                     loader resolves it; a full path is safest)
 *   p1, p2, p3        passed unchanged to VARNEL_INIT
 *   cb                device event callback; null = polling mode (no reader thread)
 *   context           first argument of every callback
 *   authKey           key of the authentication answer
 *   connectTimeoutMs  the connect's reply time-out; 0 = one attempt. With a
 *                     reader thread each reply wait lasts the time-out + 5000 ms.
 * Returns the session handle, or null. QELVAN_LASTERROR then tells why, except
 * when the transport library could not be loaded or memory ran out, which leave
 * it unchanged. A transport without VARNEL_NAME fails with -1. */
QELVAN_API void* QELVAN_CALL QELVAN_INIT(const char* transportFile, intptr_t p1, intptr_t p2, intptr_t p3,
                                         QELVAN_EVENT_CALLBACK cb, intptr_t context, uint32_t authKey,
                                         int32_t connectTimeoutMs);

/* Opens a session that always has a reader thread (with or without cb), and
 * dials a modem first when phoneNumber is given and not empty.
 *   phoneNumber  NUL-terminated, at most 19 characters; null or "" = no modem.
 *                A longer number is refused: null, QELVAN_LASTERROR -100, and
 *                the transport is not loaded.
 * The connect waits 9000 ms after a dial, 5000 ms without one. A modem session
 * needs VARNEL_SENDTOMODEM and VARNEL_READFROMMODEM (else -1); a failed dial or
 * connect gives -100. While the dial waits, an answer whose echoed first line
 * is the attention command ("AT") is that command's late answer and is
 * skipped; every other answer is judged past its third line end. Each modem
 * command takes one answer, and only while it waits: an answer that comes
 * after its wait ran out is dropped, and so is one that comes once the dial
 * has ended, which is never taken for a packet reply.
 * Returns the session handle, or null. */
QELVAN_API void* QELVAN_CALL QELVAN_INITEX(const char* transportFile, intptr_t p1, intptr_t p2, intptr_t p3,
                                           QELVAN_EVENT_CALLBACK cb, intptr_t context, uint32_t authKey,
                                           const char* phoneNumber);

/* Ends a session: sends the disconnect (10 ms time-out, answer not needed),
 * hangs a modem up (its wait of 3000 ms, twice, ends early when a packet
 * reply comes), stops and awaits the reader thread (also one replaced
 * because its read was stuck), closes the transport and unloads it. When it
 * returns, no callback of the session is running. A null handle is ignored.
 * No other thread may use the session meanwhile. */
QELVAN_API void QELVAN_CALL QELVAN_CLOSE(void* session);

/* The outcome of the most recent set-up in the process: 0 or a
 * QELVAN_ERR_ value. 0 before any set-up. */
QELVAN_API int32_t QELVAN_CALL QELVAN_LASTERROR(void);

/* Sends a command and takes its reply.
 *   commandWord    in: the command; out: the reply code or a sentinel.
 *                  Command 1001 (disconnect) always ends as 2000.
 *   data           in: sendLength bytes to send; out: up to replyCapacity
 *                  bytes of reply data (more reply data is cut, without error).
 *                  May be null when both lengths are 0.
 *   replyCapacity  bytes of data to accept back; 0 = none.
 *   sendLength     bytes to send behind the header; 8 + sendLength must fit
 *                  the receive buffer, else -3 and result 0.
 *   timeoutMs      reply time-out of each attempt; 0 = a single attempt.
 * Retries: each try makes 2 attempts (4 with a reply buffer; 2 for the connect,
 * 1 for the disconnect, 1 when timeoutMs is 0); a busy reply (2003) pauses
 * 200 ms and counts as an attempt. A second try follows -2, -3, -5 or, with a
 * reply buffer, 2004, after 100 ms (not for commands 16, 17, 1000 to 1007).
 * 2004 without a reply buffer is reported as 2000.
 * Returns the reply's value word (zero-extended), -2 when no reply came (also
 * for a null handle or command word), or 0 when the request did not fit. */
QELVAN_API int32_t QELVAN_CALL QELVAN_SENDCMD(void* session, uint16_t* commandWord, void* data,
                                              int32_t replyCapacity, int32_t sendLength, int32_t timeoutMs);

/* Bulk transfers
 *
 * Every bulk export holds the session's reader thread while it works and
 * re-arms it before it returns, on every path. Packets that a download reads
 * and that do not belong to it (device events included) are discarded without
 * acknowledgement. Nothing is ever written outside the caller's buffer, whatever
 * the terminal announces: announcements that do not fit (chunk size 0 or less,
 * a negative total, more than 2048 chunks, a chunk beyond the total + 8 bytes or
 * beyond the capacity) end the attempt with a failure result. An argument out of
 * range (a negative length, parameter bytes beyond 1024, maxChunk 0 or less, a
 * null buffer with a length) sends nothing and fails as listed. A null handle or
 * command word gives the failure result without touching either.
 *
 * Chunk sizes: uploads send chunks of the receive buffer's size less 8 (65528
 * or 1024 bytes); downloads take whatever size the terminal announces.
 */

/* Uploads length bytes (announcement 1500, then 1501 chunks). Each chunk's reply
 * time-out is learnt per session (first upload: timeoutMs; grows by 500 ms after
 * an unanswered chunk; an unanswered chunk at 5000 ms or more ends the upload).
 * A refused chunk goes again under its own reply number, five tries at most.
 * Returns 1 when every byte was accepted, else 0 (also for a negative length or
 * a null buffer with a length). */
QELVAN_API int32_t QELVAN_CALL QELVAN_SENDDATA(void* session, const void* data, int32_t length,
                                               int32_t timeoutMs);

/* Uploads dataLength bytes, asks the terminal for their hash (command 119) and
 * compares it with its own (a terminal answering 0xFFFF is not checked), runs
 * the command in commandWord with paramLength bytes of param (8 + paramLength
 * must fit the receive buffer), then releases the terminal's buffer (1502).
 *   commandWord  in: the command; out: the last reply code; -2 when the upload
 *                failed, -3 for a negative paramLength or a null param with a
 *                length. After a hash mismatch the command is not run and the
 *                word keeps it.
 * Returns the reply value of the last exchange made, or 0. */
QELVAN_API int32_t QELVAN_CALL QELVAN_SENDCMDDATA(void* session, uint16_t* commandWord, const void* data,
                                                  int32_t dataLength, const void* param, int32_t paramLength,
                                                  int32_t timeoutMs);

/* Sends the command with paramLength (0 to 1024) parameter bytes taken from
 * data and reads its answer into data (capacity bytes): inline (1501; refused,
 * not cut, when longer than capacity) or in chunks (1500, then chunk packets,
 * each direct read waiting timeoutMs / 3). verify non-zero checks every chunk's
 * checksum and makes up to 6 attempts, keeping the chunks verified in earlier
 * attempts of the same announcement.
 *   commandWord  out: 2000, the terminal's reply (2001: no data), -2 (an answer
 *                the read does not expect) or -5 (capacity too small, a chunk
 *                outside the total, a damaged or missing chunk).
 * Returns the bytes delivered when the command word ends as 2000; else 0 or a
 * negative value (-2 damaged chunk, -3 chunk outside the buffer, -4 chunks
 * missing). paramLength out of range: -3 in the command word, 0, nothing sent.
 * On Windows, an access violation while an attempt writes into data abandons
 * that attempt (it counts as used); the POSIX build has no such guard. */
QELVAN_API int32_t QELVAN_CALL QELVAN_READDATA1(void* session, uint16_t* commandWord, void* data,
                                                int32_t capacity, int32_t paramLength, int32_t verify,
                                                int32_t timeoutMs);

/* Reads length bytes at offset of the terminal's buffer (command commandCode,
 * 1504) into out, in blocks of at most maxChunk bytes, each block tried tries
 * times. After a block failed every try the block size is divided by 8; a
 * size below 1024 becomes 1024 at the cost of one unit of a budget of 10 (reset
 * by every good block). The size that worked is kept for the session's next
 * read, which starts half-way back towards its maxChunk. A block
 * whose answer would pass the end of the block is refused and tried again.
 * Returns length (0 for length 0), -2 when an answer ended the read, -3 when
 * blocks kept failing at the smallest size, or -3 with nothing sent for
 * maxChunk 0 or less, a negative length, a null out, or offset + length beyond
 * 2^31 - 1. */
QELVAN_API int32_t QELVAN_CALL QELVAN_READMEMORY(void* session, int32_t commandCode, int32_t offset,
                                                 int32_t length, int32_t maxChunk, int32_t tries, void* out);

/* Buffered read: has the terminal prepare the read command's data (1503, with
 * the first 8 of paramLength parameter bytes; a negative paramLength counts as
 * 0), downloads it with QELVAN_READMEMORY (maxChunk), checks its hash,
 * decompresses it with LZO1X when the terminal says it is compressed (never
 * beyond capacity), and releases the terminal's buffer (1502, also on failure).
 * A hash mismatch downloads again, five downloads at most. An inline answer
 * (1501) longer than capacity is refused, not cut.
 * Returns the data's length (the final size, or the inline length), or:
 *   0     no data (2001), a description shorter than 13 bytes, a hash that never
 *         matched, damaged compressed data, a final size that does not match
 *         the data, or no memory for the download
 *   -1    the prepare got no usable answer (also a null handle or command word)
 *   -100  the data does not fit capacity (also a negative capacity)
 *   -2/-3 from the download of the buffer. */
QELVAN_API int32_t QELVAN_CALL QELVAN_READDATA2(void* session, uint16_t* commandWord, void* data,
                                                int32_t capacity, int32_t paramLength, int32_t maxChunk,
                                                int32_t timeoutMs);

/* Reads table tableId (command 7, one parameter byte) through the buffered read
 * into out; *capacity is the size of out (read, never written).
 * Returns as QELVAN_READDATA2. */
QELVAN_API int32_t QELVAN_CALL QELVAN_READDB(void* session, int32_t tableId, int32_t maxChunk, void* out,
                                             int32_t* capacity);

/* General read: table commands (6, 7, 9, 11, 13, 34, 111, 120) through the
 * buffered read, falling back to the chunked read when the terminal does not
 * know the buffered read (0xFFFF); every other command through the chunked
 * read (as QELVAN_READDATA1 with verification, paramLength 0 to 1024). A read
 * answered 2001 ends with 0. Returns as the read it chose. */
QELVAN_API int32_t QELVAN_CALL QELVAN_READDATA(void* session, uint16_t* commandWord, void* data,
                                               int32_t capacity, int32_t paramLength, int32_t maxChunk,
                                               int32_t timeoutMs);

#ifdef __cplusplus
}
#endif

#endif /* QELVANLINK_H */
