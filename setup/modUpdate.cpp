#include "modUpdate.h"

#include "modResources.h"
#include "modSystem.h"
#include "platform/CabinetSignature.h"
#include "platform/FileSystem.h"
#include "platform/SetupError.h"
#include "platform/WebTransfer.h"
#include "ui/App.h"

#include <urlmon.h>
#include <wininet.h>

#include <algorithm>
#include <cstdlib>

namespace modUpdate {

namespace {

constexpr size_t kStampDigits = 14;
constexpr int32_t kTypeMismatch = 13;

double ToStamp(const std::string& piece) {
    if (!IsValidReply(piece)) throw SetupError(kTypeMismatch, "Type mismatch");
    return std::strtod(piece.c_str(), nullptr);
}

HRESULT Download(const std::string& server, const std::string& RemoteName, const std::string& target) {
    std::string url = DownloadUrl(server, RemoteName);
    DeleteUrlCacheEntryA(url.c_str());
    return URLDownloadToFileA(nullptr, url.c_str(), target.c_str(), 0, nullptr);
}

// Removes a download file, read-only or not, without a report.
void Discard(const std::string& path) {
    try {
        if (fso::FileExists(path)) fso::DeleteFile(path, true);
    } catch (const SetupError&) {
    }
}

// A rename within the cabinet folder: LocalName holds either the old or the new
// cabinet, never part of one.
void ReplaceCabinet(const std::string& download, const std::string& cabinet) {
    if (!MoveFileExA(download.c_str(), cabinet.c_str(), MOVEFILE_REPLACE_EXISTING)) RaiseLastError();
}

} // namespace

std::string CabinetFolder() {
    return modSystem::TempDirectory() + "QTV\\";
}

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
    std::string folder = CabinetFolder();
    ui::DoEvents();
    modSystem::CreateDirectory(folder);
    for (const CabinetEntry& cabinet : Cabinets) {
        modResources::SaveResource(cabinet.Resource, "ARCHIVOS", folder + cabinet.File);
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
    std::string folder = CabinetFolder();
    modSystem::CreateDirectory(folder);
    std::string download = folder + DownloadFileName(LocalName);
    // A file left by an interrupted run must not pass for this download.
    Discard(download);
    if (Download(settings.DownloadServers[0], RemoteName, download) != S_OK)
        Download(settings.DownloadServers[1], RemoteName, download);
    try {
        if (fso::FileExists(download) && cabinet::IsTrustedCabinet(download, settings.TrustedPublisher))
            ReplaceCabinet(download, folder + LocalName);
    } catch (const SetupError&) {
    }
    Discard(download);
}

void Pause(unsigned long milliseconds) {
    Sleep(milliseconds / std::max(1u, BuildUpdateSettings().PauseDivisor));
}

} // namespace modUpdate
