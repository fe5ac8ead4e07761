// The update query: one HTTP GET over WinINet, standing in for the Internet Transfer
// Control's OpenURL.
#pragma once

#include <string>

class WebTransfer {
  public:
    // requestTimeoutMs bounds one whole query: connecting, sending, the answer and
    // its body.
    explicit WebTransfer(unsigned long requestTimeoutMs) : requestTimeoutMs_(requestTimeoutMs) {}

    // GETs `url` (http:// or https://, taken as it is, not encoded) and returns the
    // body of a 2xx answer, bytes as they came.
    //
    // Returns "" when the server cannot be reached or refuses the connection, when the
    // whole answer has not arrived within the time-out, and for any status outside
    // 200-299; the caller then asks its next server.
    //
    // Throws SetupError only for what the query itself cannot do: WinINet does not
    // start (InternetOpenA fails), or `url` is not an http or https URL with a host
    // (InternetCrackUrlA refuses it, or another scheme).
    //
    // Nothing is taken from or written to the cache: every call reaches the server.
    // The calling thread blocks (no message loop) for at most the time-out. The
    // request runs on a thread of its own; at the time-out its handles are closed and
    // the thread is left to end by itself, because Wine's WinINet neither honours its
    // time-out options nor returns when a blocked request's handle is closed.
    std::string OpenURL(const std::string& url) const;

  private:
    unsigned long requestTimeoutMs_;
};
