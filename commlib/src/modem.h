// Modem dialling with AT commands through the transport's modem functions.
// The reader thread reads the answers (its modem branch) while the session's
// phone number is not empty.
#pragma once

#include "session.h"

#include <cstddef>
#include <cstdint>

namespace qelvan {

enum ModemCommandKind : int32_t {
    kModemAttention = 5000, // "AT\r", answer wait 3000 ms
    kModemDial = 5001,      // "ATD<number>\r", answer wait 30000 ms
    kModemEscape = 5002,    // "+++\r"
    kModemHangUp = 5003,    // "+++ATH\r", sent by QELVAN_CLOSE
};

// The text of a command kind ("ATH\r" for any other kind) into out; its length.
int32_t ModemCommandText(int32_t kind, const char* phoneNumber, char* out, size_t capacity);

// Sends the kind's text and waits for the answer, in up to 2 tries. Each try
// claims the answer, with the reader's gate paused, before it sends (the
// reader may take it before the send returns) and interrupts the reader's
// packet read until it has left it (answer wait + 5000 ms at most, then the
// reader is replaced). The reader hands over one answer per claim, a modem
// answer while the phone number is set or, once it is emptied, a packet reply;
// a wait that runs out withdraws the claim, and what comes after it is
// dropped. An answer that echoes `earlier` (null: none), a command sent before
// in the same dial, is a late answer to it and is skipped within the same
// wait. 1 when an answer came, else 0. The answer is then in the receive
// buffer, and the reader reads nothing more until asked to.
int32_t SendModemCommand(CommSession* s, int32_t kind, const char* earlier = nullptr);

// Tests hold a command inside its claim with this: called with the gate
// paused, after the claim is set and before the reader may read. Process-wide;
// null, the default, holds nothing.
using ClaimHook = void (*)(CommSession* s);
void SetClaimHook(ClaimHook hook);

// True when the answer's first line (up to its first CR, LF or NUL; at most
// `limit` characters are looked at) is the text of `earlier` and not that of
// `sent`, each without its closing CR. False when `earlier` is null, or for an
// answer without an echo (it begins with a line end).
bool EchoesEarlierCommand(const char* answer, size_t limit, const char* earlier, const char* sent);

// The index just past the third CR-or-LF character of text (at most `limit`
// characters are looked at), or 0 when the text is null, empty or has fewer.
size_t FindModemAnswer(const char* text, size_t limit);

// Attention ("OK") then dial ("CONNECT"). Non-zero when both answers came right.
int32_t DialModem(CommSession* s);

} // namespace qelvan
