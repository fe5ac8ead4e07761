#include "WebTransfer.h"

#include "SetupError.h"
#include "Win32Handles.h"

#include <wininet.h>

#include <atomic>
#include <memory>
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

// One download, shared like Query. The file is opened so that it can be deleted while an
// abandoned thread still holds it.
struct Download {
    UniqueInternetHandle session;
    std::string url;
    UniqueHandle file;
    unsigned long long maxBytes = 0;
    UniqueHandle done{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<bool> abandoned{false};
    bool complete = false;
};

// False when the body broke off, grew past the bound, could not be written or the caller
// gave up waiting.
bool CopyBody(HINTERNET request, Download& download) {
    std::vector<char> piece(64 * 1024);
    unsigned long long total = 0;
    DWORD read = 0;
    do {
        if (download.abandoned || !InternetReadFile(request, piece.data(), DWORD(piece.size()), &read))
            return false;
        total += read;
        DWORD written = 0;
        if (download.abandoned || total > download.maxBytes ||
            !WriteFile(download.file.get(), piece.data(), read, &written, nullptr) || written != read)
            return false;
    } while (read > 0);
    return true;
}

void RunDownload(const std::shared_ptr<Download>& download) {
    UniqueInternetHandle request(
        InternetOpenUrlA(download->session.get(), download->url.c_str(), nullptr, 0, kRequestFlags, 0));
    download->complete = request && CopyBody(request.get(), *download);
    SetEvent(download->done.get());
}

} // namespace

bool WebTransfer::DownloadFile(const std::string& url, const std::string& path, unsigned long long maxBytes,
                               unsigned long timeoutMs) {
    CheckUrl(url);
    auto download = std::make_shared<Download>();
    download->session = OpenSession(timeoutMs);
    download->url = url;
    download->maxBytes = maxBytes;
    if (!download->done) RaiseLastError();
    download->file.reset(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!download->file) return false;
    std::thread([download] { RunDownload(download); }).detach();
    const bool ended = WaitForSingleObject(download->done.get(), timeoutMs) == WAIT_OBJECT_0;
    if (ended && download->complete) {
        download->file.reset();
        return true;
    }
    download->abandoned = true;
    DeleteFileA(path.c_str());
    return false;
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
