/* bulk_terminal.h - the simulated terminal's side of bulk transfers.
 *
 * Installs command handlers on a SimTerm (simterm.h) that play a terminal's
 * part in uploads, chunked downloads, buffer reads and buffered reads:
 *   upload sink   1500 records the announced total and starts a new block,
 *                 1501 appends a chunk (2000), 119 answers 2000 with the data
 *                 hash of the block, or 0xFFFF for a terminal without it, 1502 2000.
 *   served read   a command answered with 1500 (total, chunk size) and the
 *                 chunk packets, or inline with 1501.
 *   buffer        1504 (offset, length) serves a range of the terminal's buffer
 *                 as a chunked reply; a range outside it gets 2001.
 *   buffered read 1503 naming a command prepares that command's data as the
 *                 buffer, compressed with LZO1X when asked, and answers 2000
 *                 with its description; 1502 releases it.
 * Faults apply to chunked replies, per attempt (each chunked reply is one
 * attempt, counted from 1), or at random from a seed (chaos). Faults and
 * chaos apply to a terminal that already has one of the behaviours installed.
 */
#ifndef SIMTERM_BULK_TERMINAL_H
#define SIMTERM_BULK_TERMINAL_H

#include "simterm.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SimBulkFaults {
    uint64_t drop;       /* bit i: chunk i is not sent (first 64 chunks) */
    uint64_t duplicate;  /* bit i: chunk i is sent twice */
    uint64_t corrupt;    /* bit i: chunk i carries a wrong checksum */
    int32_t reverse;     /* non-zero: chunks go out last to first */
    int32_t staleNumber; /* non-zero: chunks carry the previous request's number */
} SimBulkFaults;

SIMTERM_API void SIMTERM_CALL simterm_bulk_upload_sink(SimTerm* term, int32_t hashQuery);
/* The last uploaded block: copies up to capacity bytes; returns its length.
 * *announced gets the total of its announcement, *chunks the chunks taken. */
SIMTERM_API int32_t SIMTERM_CALL simterm_bulk_uploaded(SimTerm* term, void* out, int32_t capacity,
                                                       int32_t* announced, int32_t* chunks);

SIMTERM_API void SIMTERM_CALL simterm_bulk_serve(SimTerm* term, uint16_t command, const void* data,
                                                 int32_t length, int32_t chunkSize, int32_t inlineReply);
SIMTERM_API void SIMTERM_CALL simterm_bulk_buffer(SimTerm* term, const void* data, int32_t length,
                                                  int32_t chunkSize);
SIMTERM_API void SIMTERM_CALL simterm_bulk_buffered(SimTerm* term, uint16_t command, const void* data,
                                                    int32_t length, int32_t compress, int32_t chunkSize);
SIMTERM_API void SIMTERM_CALL simterm_bulk_faults(SimTerm* term, int32_t attempt,
                                                  const SimBulkFaults* faults);

/* Seeded chaos: each reply of the bulk handlers goes wrong with `percent`
 * probability (chunks dropped, doubled, damaged, reordered or stale, device
 * events between chunks, refused upload chunks, a wrong hash, a lying
 * description, a damaged compressed stream); with `silence` also replies that
 * never come or carry a stale number. */
SIMTERM_API void SIMTERM_CALL simterm_bulk_chaos(SimTerm* term, uint32_t seed, int32_t percent,
                                                 int32_t silence);

#ifdef __cplusplus
}
#endif

#endif /* SIMTERM_BULK_TERMINAL_H */
