#include "TestServer.h"

#include "../TestSupport.h"
#include "platform/FileSystem.h"
#include "ui/tests/UnixShell.h"

#include <windows.h>

#include <sstream>
#include <stdexcept>

namespace {

constexpr int kStartMs = 30000; // a cold Python on a slow machine
constexpr int kStopMs = 10000;

std::string JsonText(const std::string& text) {
    std::string json = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') json += '\\';
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) { // bytes travel as the characters U+0000 to U+00FF
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            json += escaped;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

std::string JsonAnswer(const Answer& answer) {
    if (answer.silent) return "{\"silent\": true}";
    std::string json = "{\"status\": " + std::to_string(answer.status);
    if (!answer.errorPage) json += ", \"body\": " + JsonText(answer.body);
    return json + "}";
}

std::string JsonScript(const std::map<std::string, Answer>& script) {
    std::string json = "{";
    for (const auto& [path, answer] : script) {
        if (json.size() > 1) json += ",\n";
        json += JsonText(path) + ": " + JsonAnswer(answer);
    }
    return json + "}\n";
}

} // namespace

TestServer::TestServer(const std::map<std::string, Answer>& script, int port) {
    unixFolder_ = ClaimUnixFolder("qv-update-server");
    try {
        fso::WriteFile(WindowsPath("script.json"), JsonScript(script));
        // Wine hands no usable handle for a Unix program, so the server is known by its files.
        unixshell::Start("exec /usr/bin/python3 '" QV_HTTP_SERVER_SCRIPT "' --dir " + unixFolder_ +
                         " --port " + std::to_string(port) + " </dev/null >/dev/null 2>&1");
        const std::string answer = unixshell::WaitForAnyFile(WindowsPath(""), {"ports", "failed"}, kStartMs);
        if (answer == "failed")
            throw std::runtime_error("the test server did not start: " +
                                     fso::ReadFile(WindowsPath("failed")));
        if (answer.empty())
            throw std::runtime_error("the test server did not start within " + std::to_string(kStartMs) +
                                     " ms");
    } catch (...) {
        // A server that starts after all finds no folder and ends; a slow one ends at its lifetime.
        fso::DeleteFolder(WindowsPath(""), true);
        throw;
    }
    std::istringstream(fso::ReadFile(WindowsPath("ports"))) >> port_ >> refusingPort_;
}

TestServer::~TestServer() {
    try {
        fso::WriteFile(WindowsPath("stop"), "");
        unixshell::WaitForFile(WindowsPath(""), "done", kStopMs);
        fso::DeleteFolder(WindowsPath(""), true);
    } catch (...) {
    }
}

std::string TestServer::Address(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string TestServer::RefusingAddress(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(refusingPort_) + path;
}

std::vector<std::string> TestServer::Requests() const {
    std::vector<std::string> requests;
    std::istringstream log(
        fso::FileExists(WindowsPath("requests.log")) ? fso::ReadFile(WindowsPath("requests.log")) : "");
    for (std::string line; std::getline(log, line);)
        requests.push_back(line);
    return requests;
}

bool TestServer::Ended() const {
    return fso::FileExists(WindowsPath("ended"));
}

std::string TestServer::WindowsPath(const std::string& name) const {
    std::string folder = WindowsPathOf(unixFolder_);
    return name.empty() ? folder : folder + "\\" + name;
}
