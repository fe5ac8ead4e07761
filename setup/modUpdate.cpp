#include "modUpdate.h"

#include "modResources.h"
#include "modUpdateCabinetFolder.h"
#include "modUpdateCabinetRecord.h"
#include "platform/CabinetSignature.h"
#include "platform/FileSystem.h"
#include "platform/SetupError.h"
#include "platform/WebTransfer.h"
#include "ui/App.h"
#include "ui/Error.h"

#include <wininet.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace modUpdate {

namespace {

constexpr size_t kStampDigits = 14;

double ToStamp(const std::string& piece) {
    if (!IsValidReply(piece)) throw SetupError(ui::err::kTypeMismatch, "Type mismatch");
    return std::strtod(piece.c_str(), nullptr);
}

// Bounded in size and time by the build's settings; nothing is left at `target` when it fails.
bool Download(const std::string& server, const std::string& RemoteName, const std::string& target) {
    const UpdateSettings& settings = BuildUpdateSettings();
    std::string url = DownloadUrl(server, RemoteName);
    DeleteUrlCacheEntryA(url.c_str());
    try {
        return WebTransfer::DownloadFile(url, target, settings.DownloadMaxBytes, settings.DownloadTimeoutMs);
    } catch (const SetupError&) {
        return false;
    }
}

// Removes a download file, read-only or not, without a report.
void Discard(const std::string& path) {
    try {
        if (fso::FileExists(path)) fso::DeleteFile(path, true);
    } catch (const SetupError&) {
    }
}

// The download file, gone before a download begins (a file left by an interrupted run
// must not pass for this download) and after it, however it ends.
struct DownloadFile {
    explicit DownloadFile(std::string file) : path(std::move(file)) { Discard(path); }
    ~DownloadFile() { Discard(path); }
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;
    const std::string path;
};

// Verifies the download on the bytes read through a handle that denies writers and
// deletion, the same bytes that are digested, then puts it in place of the cabinet
// in one rename (the cabinet holds either the old or the new bytes, never part of one)
// and records the digest of the very bytes verified: should the file be changed between
// the verification and the rename, the installation refuses it.
void ReplaceIfTrusted(const std::string& download, const std::string& folder, const std::string& LocalName) {
    std::string digest;
    {
        UniqueHandle held = OpenDenyingWriters(download);
        if (!held) return;
        digest = CabinetDigest(held.get());
        if (!cabinet::IsTrustedCabinet(download, held.get(), BuildUpdateSettings().TrustedPublisher)) return;
    }
    if (!MoveFileExA(download.c_str(), (folder + LocalName).c_str(), MOVEFILE_REPLACE_EXISTING)) return;
    RecordCabinet(LocalName, std::move(digest));
}

} // namespace

std::array<std::string, 3> UpdateQueryUrls(const UpdateSettings& settings, const std::string& ProductName) {
    const auto& servers = settings.UpdateServers;
    return {servers[0] + "/serial/check_update.php?p=" + ProductName,
            servers[1] + "/check_update.php?p=" + ProductName,
            servers[2] + "/serial/check_update.php?p=" + ProductName};
}

bool IsValidReply(const std::string& reply) {
    return !reply.empty() &&
           std::all_of(reply.begin(), reply.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Stamps ReplyStamps(const std::string& reply) {
    std::string second = reply.size() > kStampDigits ? reply.substr(kStampDigits, kStampDigits) : "";
    std::string last = reply.size() > kStampDigits ? reply.substr(reply.size() - kStampDigits) : reply;
    return {ToStamp(reply.substr(0, kStampDigits)), ToStamp(second), ToStamp(last)};
}

std::array<bool, 3> NewerCabinets(const SetupConfigRecord& config, const Stamps& remote) {
    std::array<bool, 3> newer{};
    for (size_t i = 0; i < Cabinets.size(); ++i)
        newer[i] = config.*Cabinets[i].InstalledStamp < remote[i];
    return newer;
}

std::optional<std::string> AskUpdateServers(const std::array<std::string, 3>& urls, const Query& query) {
    for (const std::string& url : urls) {
        std::string reply = query(url);
        if (IsValidReply(reply)) return reply;
    }
    return std::nullopt;
}

std::optional<std::string> AskUpdateServers(const std::string& ProductName) {
    const UpdateSettings& settings = BuildUpdateSettings();
    WebTransfer transfer(settings.QueryTimeoutMs);
    return AskUpdateServers(UpdateQueryUrls(settings, ProductName),
                            [&transfer](const std::string& url) { return transfer.OpenURL(url); });
}

void WriteCabinetResources() {
    ui::DoEvents();
    ForgetCabinets();
    if (MakeCabinetFolder())
        WriteCabinetsInto(CabinetFolder());
    else
        ui::DoEvents();
}

void WriteCabinetsInto(const std::string& folder) {
    for (const CabinetEntry& cabinet : Cabinets) {
        try {
            if (modResources::SaveResource(cabinet.Resource, "ARCHIVOS", folder + cabinet.File))
                RecordCabinet(cabinet.File,
                              CabinetDigest(modResources::ReadResource("ARCHIVOS", cabinet.Resource)));
        } catch (const SetupError&) {
        }
        ui::DoEvents();
    }
}

std::string DownloadUrl(const std::string& server, const std::string& RemoteName) {
    return server + "/downloads/cabs/" + RemoteName;
}

std::string DownloadFileName(const std::string& LocalName) {
    return LocalName + ".download";
}

void DownloadCabinet(const std::string& RemoteName, const std::string& LocalName) {
    const UpdateSettings& settings = BuildUpdateSettings();
    // Only into the folder that the step made and holds since it wrote the cabinets there.
    if (!CabinetFolderHeld()) return;
    const std::string folder = CabinetFolder();
    const DownloadFile download(folder + DownloadFileName(LocalName));
    if (!Download(settings.DownloadServers[0], RemoteName, download.path))
        Download(settings.DownloadServers[1], RemoteName, download.path);
    try {
        if (fso::FileExists(download.path)) ReplaceIfTrusted(download.path, folder, LocalName);
    } catch (const SetupError&) {
    } catch (const std::bad_alloc&) { // the digest's buffer
    }
}

void Pause(unsigned long milliseconds) {
    Sleep(milliseconds / std::max(1u, BuildUpdateSettings().PauseDivisor));
}

} // namespace modUpdate
