// The update step of wizard page 5, in pieces: the payload cabinets written into the
// cabinet folder, the update servers asked for the current cabinet stamps, and newer
// cabinets downloaded and put in place of the built-in ones once their signature is
// verified. The page's own sequence (texts, bar, yields, pauses) is CheckForUpdates'.
#pragma once

#include "UpdateSettings.h"
#include "modDeclarate.h"
#include "modUpdateCabinetFolder.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace modUpdate {

// One payload cabinet: its file in the cabinet folder, its built-in resource (type
// ARCHIVOS), and the description's fields of its installed stamp and of its name on
// the download servers.
struct CabinetEntry {
    const char* File;
    const char* Resource;
    double SetupConfigRecord::*InstalledStamp;
    std::string SetupConfigRecord::*RemoteName;
};

inline constexpr std::array<CabinetEntry, 3> Cabinets{{
    {"101.cab", "LIBRERIAS_QV", &SetupConfigRecord::VersionCab1, &SetupConfigRecord::NameCab1},
    {"102.cab", "LIBRERIAS", &SetupConfigRecord::VersionCab2, &SetupConfigRecord::NameCab2},
    {"103.cab", "PROGRAMA", &SetupConfigRecord::VersionCab3, &SetupConfigRecord::NameCab3},
}};

// Version stamps of cabinets 1 to 3: yyyymmddhhmmss taken as one number.
using Stamps = std::array<double, 3>;

// The update queries in the order they are asked: update server 1 with
// "/serial/check_update.php?p=", server 2 with "/check_update.php?p=", server 3 with
// "/serial/check_update.php?p=", each followed by ProductName unchanged (not encoded).
std::array<std::string, 3> UpdateQueryUrls(const UpdateSettings& settings, const std::string& ProductName);

// A reply is valid when it is not empty and holds the decimal digits 0-9 only: no
// sign, decimal point, blank or line break. Its length is not looked at.
bool IsValidReply(const std::string& reply);

// The remote stamps of a valid reply: characters 1-14, 15-28 (fewer when the reply is
// shorter) and the last 14, each converted to a number. Throws SetupError 13 (type
// mismatch) when a piece is not a number: a reply shorter than 15 characters has an
// empty second piece.
Stamps ReplyStamps(const std::string& reply);

// For each cabinet: its installed stamp is smaller than the remote one (an equal
// stamp is current).
std::array<bool, 3> NewerCabinets(const SetupConfigRecord& config, const Stamps& remote);

// Asks the update servers in order with `query` and returns the first valid reply;
// none when no server gave one. A query that throws ends the asking at once: the
// servers after it are not asked and the error reaches the caller.
using Query = std::function<std::string(const std::string& url)>;
std::optional<std::string> AskUpdateServers(const std::array<std::string, 3>& urls, const Query& query);
// The same with this build's servers and query time-out, over WebTransfer::OpenURL
// (which throws only when WinINet cannot start or a server's address is no URL).
std::optional<std::string> AskUpdateServers(const std::string& ProductName);

// Makes this run's cabinet folder anew (MakeCabinetFolder, modUpdateCabinetFolder.h) and
// writes the three built-in cabinets into it (WriteCabinetsInto); it yields to the message
// loop first. A folder that cannot be made is reported there, and then no cabinet is
// written or recorded.
void WriteCabinetResources();
// Writes the three built-in cabinets into `folder` (ending in "\") as new files, recording
// the digest of each one written, and yields to the message loop after each. Each file that
// cannot be written is reported by SaveResource; the next cabinet is written all the same.
void WriteCabinetsInto(const std::string& folder);

// A download server's address followed by "/downloads/cabs/" and RemoteName.
std::string DownloadUrl(const std::string& server, const std::string& RemoteName);
// The file a cabinet is downloaded into, in the cabinet folder: LocalName followed
// by ".download". Never the cabinet itself, so that a broken or refused download
// cannot damage the built-in copy.
std::string DownloadFileName(const std::string& LocalName);

// Fetches RemoteName from download server 1, or from server 2 when server 1's
// download does not succeed, into the download file (its URL's cache entry removed
// first each time), each download bounded by the build's DownloadMaxBytes and
// DownloadTimeoutMs. Only a file that IsTrustedCabinet accepts for this build's
// trusted publisher, verified while nobody can change it, replaces LocalName in the
// cabinet folder, in one rename, and the digest of the bytes verified is recorded for
// it; the download file is gone afterwards in every case. Nothing happens unless
// WriteCabinetResources made and holds the cabinet folder. Silent.
void DownloadCabinet(const std::string& RemoteName, const std::string& LocalName);

// Wizard page 5: writes the cabinets, asks the servers when the update box is ticked,
// downloads what is newer, then switches to page 6 (which runs the installation)
// whatever happened. Any failure of its own ends the asking silently.
void CheckForUpdates();

// Sleeps the thread (the window is not serviced) for `milliseconds` divided by this
// build's pause divisor.
void Pause(unsigned long milliseconds);

} // namespace modUpdate
