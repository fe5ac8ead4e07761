// The launcher's promise to every Windows test program: Wine runs it with a fixed address
// layout (cmake/wine), so that no start can lose the address of Wine's shared user data to a
// randomly placed heap and end before the program runs.
#include "tests/support/TempFolder.h"
#include "ui/tests/UnixShell.h"
#include "ui/tests/WinePath.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

constexpr unsigned long kAddrNoRandomize = 0x0040000; // Linux personality flag
constexpr int kUnixProgramLimitMs = 60000;            // a loaded two-core machine

TEST(WineLauncher, RunsTheProgramWithAddressRandomizationOff) {
    // A Unix program started from here inherits this process's personality; files opened
    // through Wine are opened by the wine server, so /proc/self would be the server's.
    const std::string folder = ClaimUnixFolder("qv-layout");
    unixshell::Start("cat /proc/self/personality >" + folder + "/personality.part && mv " + folder +
                     "/personality.part " + folder + "/personality");
    const std::string windowsFolder = WindowsPathOf(folder);
    ASSERT_TRUE(unixshell::WaitForFile(windowsFolder, "personality", kUnixProgramLimitMs));
    std::string text;
    std::ifstream(windowsFolder + "\\personality") >> text;
    testsupport::RemoveTree(windowsFolder);
    ASSERT_FALSE(text.empty());
    const unsigned long personality = std::stoul(text, nullptr, 16);
    EXPECT_TRUE(personality & kAddrNoRandomize) << "personality " << text;
}

} // namespace
