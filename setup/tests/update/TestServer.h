// The update tests' HTTP server (http_server.py) on 127.0.0.1, started from a test
// program under Wine through the Unix shell and stopped when the object goes. It
// answers each path as its script says, records the requests it got, and ends by
// itself after a bounded number of requests or time, so that nothing outlives a test.
#pragma once

#include "ui/tests/WinePath.h"

#include <map>
#include <string>
#include <vector>

struct Answer {
    int status = 200;
    std::string body;       // bytes sent as they are, with `status`
    bool silent = false;    // reads the request and never answers
    bool errorPage = false; // a small HTML page with `status`

    static Answer Body(std::string bytes, int status = 200) {
        return {status, std::move(bytes), false, false};
    }
    static Answer Silent() { return {200, "", true, false}; }
    static Answer ErrorPage(int status) { return {status, "", false, true}; }
};

class TestServer {
  public:
    // Paths (with their query) mapped to answers; any other path gets a 404 page.
    // Port 0 takes a free port. Throws std::runtime_error when it does not start.
    explicit TestServer(const std::map<std::string, Answer>& script, int port = 0);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // "http://127.0.0.1:<port>" followed by `path`.
    std::string Address(const std::string& path = "") const;
    // An address on a port that is bound but not listening: connections are refused.
    std::string RefusingAddress(const std::string& path = "") const;
    // The requests so far, "GET <path>" each, in the order they came.
    std::vector<std::string> Requests() const;
    // True once the server has begun to end; it lets silent connections go only after.
    bool Ended() const;

  private:
    std::string WindowsPath(const std::string& name) const;

    std::string unixFolder_;
    int port_ = 0;
    int refusingPort_ = 0;
};
