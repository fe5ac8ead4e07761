#include "WebTransfer.h"

#include "SetupError.h"
#include "Win32Handles.h"

#include <wininet.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct InternetHandleTraits {
    using Type = HINTERNET;
    static Type Invalid() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) { InternetCloseHandle(h); }
};
using UniqueInternetHandle = UniqueResource<InternetHandleTraits>;

constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES;

// One query, shared by the caller and the request thread; the later of the two to
// let go frees it, so an abandoned thread never touches freed memory.
struct Query {
    UniqueInternetHandle session;
    std::string url;
    UniqueHandle done{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<bool> abandoned{false};
    bool answered = false;
    std::string body;
};

void CheckUrl(const std::string& url) {
    URL_COMPONENTSA parts = {};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = 1; // asks for the host's position and length
    if (!InternetCrackUrlA(url.c_str(), 0, 0, &parts)) RaiseLastError();
    bool http = parts.nScheme == INTERNET_SCHEME_HTTP || parts.nScheme == INTERNET_SCHEME_HTTPS;
    if (!http || parts.dwHostNameLength == 0) throw SetupError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
}

// Windows honours these; Wine does not, which the caller's deadline makes up for.
void SetTimeouts(HINTERNET session, DWORD milliseconds) {
    for (DWORD option :
         {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT})
        InternetSetOptionA(session, option, &milliseconds, sizeof milliseconds);
}

UniqueInternetHandle OpenSession(DWORD timeoutMs) {
    UniqueInternetHandle session(
        InternetOpenA("Mozilla/4.0 (compatible)", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session) RaiseLastError();
    SetTimeouts(session.get(), timeoutMs);
    return session;
}

bool IsSuccessStatus(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
        return false;
    return status >= 200 && status <= 299;
}

// False when the body broke off, grew past the bound or the caller gave up waiting.
bool ReadBody(HINTERNET request, const std::atomic<bool>& abandoned, std::string& body) {
    char buffer[1024];
    DWORD read = 0;
    do {
        if (abandoned || !InternetReadFile(request, buffer, sizeof buffer, &read)) return false;
        if (body.size() + read > WebTransfer::kMaxReplyBytes) return false;
        body.append(buffer, read);
    } while (read > 0);
    return true;
}

void RunQuery(const std::shared_ptr<Query>& query) {
    UniqueInternetHandle request(
        InternetOpenUrlA(query->session.get(), query->url.c_str(), nullptr, 0, kRequestFlags, 0));
    query->answered =
        request && IsSuccessStatus(request.get()) && ReadBody(request.get(), query->abandoned, query->body);
    SetEvent(query->done.get());
}

// One download, shared like Query. The request's thread hands the body over piece by
// piece and the caller writes it, so that only the caller ever holds the file: when it
// gives up, the file goes at once, whatever the thread is still waiting for.
struct Download {
    UniqueInternetHandle session;
    std::string url;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<char> piece; // handed over, not yet written; empty when taken
    bool finished = false;   // no further piece comes
    bool complete = false;   // ... because the whole body came
    bool abandoned = false;
};

void Finish(Download& download, bool complete) {
    std::lock_guard<std::mutex> hold(download.lock);
    download.finished = true;
    download.complete = complete;
    download.changed.notify_all();
}

void RunDownload(const std::shared_ptr<Download>& download) {
    UniqueInternetHandle request(
        InternetOpenUrlA(download->session.get(), download->url.c_str(), nullptr, 0, kRequestFlags, 0));
    if (!request) return Finish(*download, false);
    std::vector<char> piece(64 * 1024);
    for (;;) {
        DWORD read = 0;
        if (!InternetReadFile(request.get(), piece.data(), DWORD(piece.size()), &read))
            return Finish(*download, false);
        if (read == 0) return Finish(*download, true);
        std::unique_lock<std::mutex> hold(download->lock);
        download->changed.wait(hold, [&] { return download->piece.empty() || download->abandoned; });
        if (download->abandoned) return;
        download->piece.assign(piece.begin(), piece.begin() + read);
        download->changed.notify_all();
    }
}

// Writes the pieces as they come until the body is complete; false at the deadline, past
// `maxBytes`, on a broken answer or a failed write.
bool WriteBody(Download& download, HANDLE file, unsigned long long maxBytes, unsigned long timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    unsigned long long total = 0;
    std::unique_lock<std::mutex> hold(download.lock);
    for (;;) {
        if (!download.changed.wait_until(hold, deadline,
                                         [&] { return !download.piece.empty() || download.finished; }))
            return false;
        if (download.piece.empty()) return download.complete;
        const std::vector<char> piece = std::move(download.piece);
        download.piece.clear();
        download.changed.notify_all();
        hold.unlock();
        total += piece.size();
        DWORD written = 0;
        if (total > maxBytes || !WriteFile(file, piece.data(), DWORD(piece.size()), &written, nullptr) ||
            written != piece.size())
            return false;
        hold.lock();
    }
}

} // namespace

bool WebTransfer::DownloadFile(const std::string& url, const std::string& path, unsigned long long maxBytes,
                               unsigned long timeoutMs) {
    CheckUrl(url);
    auto download = std::make_shared<Download>();
    download->session = OpenSession(timeoutMs);
    download->url = url;
    UniqueHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return false;
    std::thread([download] { RunDownload(download); }).detach();
    const bool complete = WriteBody(*download, file.get(), maxBytes, timeoutMs);
    {
        std::lock_guard<std::mutex> hold(download->lock);
        download->abandoned = true; // a thread still reading writes nothing more
        download->changed.notify_all();
    }
    file.reset();
    if (!complete) DeleteFileA(path.c_str());
    return complete;
}

std::string WebTransfer::OpenURL(const std::string& url) const {
    CheckUrl(url);
    auto query = std::make_shared<Query>();
    query->session = OpenSession(requestTimeoutMs_);
    query->url = url;
    if (!query->done) RaiseLastError();
    std::thread([query] { RunQuery(query); }).detach();
    if (WaitForSingleObject(query->done.get(), requestTimeoutMs_) != WAIT_OBJECT_0) {
        query->abandoned = true;
        return "";
    }
    return query->answered ? std::move(query->body) : std::string();
}
