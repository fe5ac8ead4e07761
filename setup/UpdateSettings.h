// Settings of the build for the update step: the servers it asks, the publisher whose
// signature it trusts, how long a query may take, how large and how long a download may
// be, and how its pauses are scaled.
//
// Each program links exactly one definition of BuildUpdateSettings():
// - the release unit (UpdateSettingsRelease.cpp.in, target qv_update_settings_release)
//   takes the CMake cache variables named below. Their defaults are loopback addresses
//   on which nothing listens, so that no build we make sends a request off the machine;
//   a packager sets the real ones.
// - the test unit (setup/tests/update, target qv_update_settings_test, test programs
//   only) points at the test server's fixed loopback port, trusts the test publisher
//   made at build time, waits briefly and shortens the pauses.
// In-process tests may overwrite the returned settings (their own server's port).
#pragma once

#include <array>
#include <string>

struct UpdateSettings {
    // Base addresses "http://host[:port][/path]" without a final "/"; the step
    // appends the paths of its queries and downloads.
    // QV_UPDATE_SERVER_1..3, default http://127.0.0.1:47801 .. 47803.
    std::array<std::string, 3> UpdateServers;
    // QV_DOWNLOAD_SERVER_1..2, default http://127.0.0.1:47811 and 47812.
    std::array<std::string, 2> DownloadServers;
    // The SHA-256 thumbprint of the certificate that must have signed a downloaded
    // cabinet: 64 hexadecimal digits without separators, compared without regard to
    // case. QV_TRUSTED_PUBLISHER_SHA256, default empty: no download is ever trusted.
    std::string TrustedPublisher;
    // Longest time one update query may take, from its start to the last byte of the
    // answer. QV_UPDATE_QUERY_TIMEOUT_MS, default 60000.
    unsigned long QueryTimeoutMs = 60000;
    // The step's pauses last their time divided by this. 1 in every release build
    // (not a setting there); larger only in the test build.
    unsigned PauseDivisor = 1;
    // Largest cabinet a download may bring, in bytes: a longer body is broken off and
    // refused. QV_DOWNLOAD_MAX_BYTES, default 268435456 (256 MiB).
    unsigned long long DownloadMaxBytes = 268435456;
    // Longest time one cabinet download may take from one server, from its start to
    // the last byte. QV_DOWNLOAD_TIMEOUT_MS, default 900000 (15 minutes).
    unsigned long DownloadTimeoutMs = 900000;
};

// The settings of this program, built into it.
UpdateSettings& BuildUpdateSettings();
