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
    // request runs on a thread of its own; at the time-out the caller gives up on it
    // and returns "": the thread keeps its handles, stops reading at its next piece and
    // closes them when it ends by itself, because Wine's WinINet neither honours its
    // time-out options nor returns when a blocked request's handle is closed.
    //
    // A body longer than kMaxReplyBytes is no answer (""): a valid reply is a few
    // dozen digits, so nothing a server sends can make the query allocate without bound.
    std::string OpenURL(const std::string& url) const;

    static constexpr size_t kMaxReplyBytes = 4096;

    // GETs `url` into `path`, which must not exist (it is created anew, never opened
    // through a link), and returns true once the whole answer is there, whatever its
    // status, as the platform's download saves an error page. False, with `path` gone,
    // when the server cannot be reached, the body grows past `maxBytes`, the answer has
    // not ended within `timeoutMs`, or the file cannot be written. The request's thread
    // hands the body over piece by piece and this call writes it, so only this call
    // holds the file. At the time-out the thread is given up on as OpenURL's is: it
    // keeps at most one piece in memory and ends by itself. Nothing is taken from or
    // written to the cache. Throws SetupError only when WinINet does not start or `url`
    // is no http(s) URL.
    static bool DownloadFile(const std::string& url, const std::string& path, unsigned long long maxBytes,
                             unsigned long timeoutMs);

  private:
    unsigned long requestTimeoutMs_;
};
