#include "platform/FileSystem.h"
#include "TestSupport.h"
#include "platform/Win32Handles.h"
#include "modLanguage.h"
#include "modSystem.h"
#include "subMain.h"

#include <gtest/gtest.h>

namespace {

const char kFrameworkKey[] = "SOFTWARE\\Microsoft\\.NETFramework\\policy\\v2.0";

std::string MarksOf(const std::string& fileName) {
    char data[256] = {};
    DWORD size = sizeof data - 1;
    if (RegGetValueA(HKEY_CURRENT_USER, "Software\\Quantavel\\ControlMarks", fileName.c_str(), RRF_RT_REG_SZ,
                     nullptr, data, &size) != ERROR_SUCCESS)
        return "";
    return data;
}

void ClearMarks(const std::string& fileName) {
    UniqueRegKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Quantavel\\ControlMarks", 0, KEY_SET_VALUE, key.out()) ==
        ERROR_SUCCESS)
        RegDeleteValueA(key.get(), fileName.c_str());
}

class StartupChecksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProgramState();
        std::string en = "EN";
        ASSERT_TRUE(modLanguage::LoadLanguage(en));
    }
    void TearDown() override { ResetProgramState(); }

    void ExpectInformationBox(size_t index, const std::string& text) {
        ASSERT_GT(recorder.boxes().size(), index);
        const RecordedBox& box = recorder.boxes()[index];
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.title, "");
        EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
        EXPECT_EQ(box.owner, nullptr);
    }

    BoxRecorder recorder;
};

TEST_F(StartupChecksTest, AdministratorOnCurrentWindowsPasses) {
    EXPECT_TRUE(subMain::CheckAdminRights());
    EXPECT_TRUE(subMain::CheckWindowsVersion());
    EXPECT_TRUE(subMain::Check32BitSystem()); // a 64-bit process is not under WoW64
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(StartupChecksTest, FrameworkCheckFollowsThePolicyKey) {
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kFrameworkKey, KEY_WOW64_32KEY, 0);
    EXPECT_FALSE(subMain::CheckFramework());
    ExpectInformationBox(0, "You need Microsoft Framework .NET 3.5 installed to run this application.");

    UniqueRegKey created;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kFrameworkKey, 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, created.out(), nullptr),
              ERROR_SUCCESS);
    created.reset();
    EXPECT_TRUE(subMain::CheckFramework());
    EXPECT_EQ(recorder.boxes().size(), 1u);
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kFrameworkKey, KEY_WOW64_32KEY, 0);
}

TEST_F(StartupChecksTest, InitCommonControlClassesRegistersTheExtendedComboBox) {
    subMain::InitCommonControlClasses();
    WNDCLASSEXA info = {};
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetClassInfoExA(nullptr, "ComboBoxEx32", &info));
}

TEST_F(StartupChecksTest, InstallControlsWritesAndRegistersBothFiles) {
    const std::string system = modSystem::SystemDirectory();
    for (const char* name : {"MSCOMCTL.OCX", "VARIZARO.ZID"}) {
        ClearMarks(name);
        modSystem::DeleteFile(system + name, true);
    }
    EXPECT_TRUE(subMain::InstallControls());
    EXPECT_EQ(MarksOf("MSCOMCTL.OCX"), "UR");
    EXPECT_EQ(MarksOf("VARIZARO.ZID"), "UR");

    // A held first file stays as it is; the second is installed all the same.
    ClearMarks("MSCOMCTL.OCX");
    ClearMarks("VARIZARO.ZID");
    std::string before = ReadBytes(system + "MSCOMCTL.OCX");
    {
        UniqueHandle lock(CreateFileA((system + "MSCOMCTL.OCX").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(lock);
        EXPECT_TRUE(subMain::InstallControls());
    }
    EXPECT_EQ(ReadBytes(system + "MSCOMCTL.OCX"), before);
    EXPECT_EQ(MarksOf("MSCOMCTL.OCX"), "");
    EXPECT_EQ(MarksOf("VARIZARO.ZID"), "UR");
    EXPECT_TRUE(recorder.boxes().empty());
}

} // namespace

namespace {

// Runs only inside the copy of this program that the next test starts: it writes what
// the check returned and showed into the file named by QV_OLD_WINDOWS_PROBE.
TEST(OldWindowsProbe, WritesTheCheckOutcome) {
    char out[MAX_PATH];
    if (!GetEnvironmentVariableA("QV_OLD_WINDOWS_PROBE", out, MAX_PATH))
        GTEST_SKIP() << "started by the next test";
    ResetProgramState();
    std::string en = "EN";
    ASSERT_TRUE(modLanguage::LoadLanguage(en));
    BoxRecorder recorder;
    bool passed = subMain::CheckWindowsVersion();
    std::string outcome = passed ? "passed" : "refused";
    for (const RecordedBox& box : recorder.boxes())
        outcome += "|" + box.text + "|" + box.title + "|" + std::to_string(box.flags);
    WriteBytes(out, outcome);
}

TEST(OldWindows, WindowsNinetyEightIsRefusedWithItsMessage) {
    TempFolder temp;
    const std::string probeName = "qv-old-windows-" + std::to_string(GetCurrentProcessId()) + ".exe";
    char self[MAX_PATH];
    std::string selfPath(self, GetModuleFileNameA(nullptr, self, MAX_PATH));
    CopyTestFile(selfPath, temp / probeName);

    // Wine presents the Windows version of its per-program setting to that program.
    const std::string appKey = "Software\\Wine\\AppDefaults\\" + probeName;
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, appKey.c_str(), "Version", REG_SZ, "win98", 6),
              ERROR_SUCCESS);

    std::string outcomeFile = temp / "outcome.txt";
    SetEnvironmentVariableA("QV_OLD_WINDOWS_PROBE", outcomeFile.c_str());
    std::string command = "\"" + (temp / probeName) + "\" --gtest_filter=OldWindowsProbe.*";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &process);
    SetEnvironmentVariableA("QV_OLD_WINDOWS_PROBE", nullptr);
    if (started) {
        WaitForSingleObject(process.hProcess, 60000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, appKey.c_str());
    ASSERT_TRUE(started);

    EXPECT_EQ(ReadBytes(outcomeFile), "refused|This application does not support Windows95/98/Millenium.||" +
                                          std::to_string(MB_OK | MB_ICONINFORMATION));
}

} // namespace
