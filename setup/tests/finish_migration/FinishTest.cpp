// The finish step on the machine: shortcuts, Uninstall.log and the application.
#include "MachineFolders.h"
#include "TestSupport.h"
#include "platform/FileSystem.h"
#include "platform/ShellLink.h"
#include "modDeclarate.h"
#include "modFinalizacion.h"
#include "modSystem.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <thread>

namespace {

using modFinalizacion::FinishOptions;

const std::string kApp = "Horvane Lite EU";

// Waits for the started application's record, checking every 100 ms, at most
// 1200 times: generous for a slow machine under Wine.
std::string WaitForRecord(const std::string& path) {
    for (int check = 0; check < 1200 && !fso::FileExists(path); ++check)
        Sleep(100);
    return ReadBytes(path);
}

class FinishTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProgramState();
        SetupConfigRecord& config = modDeclarate::SetupConfig;
        config.AppName = kApp;
        config.Executable = "HorvaneLite.exe";
        config.ShortcutPrograms = {
            {}, {"HorvaneLite.exe", kApp}, {"Tools\\Config Tool.exe", "Configuration"}};
        config.ShortcutDesktop = {{}, {"HorvaneLite.exe", kApp}};
        config.ShortcutQuickLaunch = {{}, {"HorvaneLite.exe", kApp}};
        ClearShortcuts();
        CreateDirectoryA(install.c_str(), nullptr);
    }
    void TearDown() override {
        ClearShortcuts();
        ResetProgramState();
    }
    void ClearShortcuts() {
        RemovePath(startMenu);
        RemovePath(desktopLink);
        RemovePath(quickLaunchLink);
    }

    std::string Log() const { return ReadBytes(install + "Uninstall.log"); }

    BoxRecorder recorder;
    TempFolder temp;
    std::string install = temp / (kApp + "\\");
    std::string startMenu = modFinalizacion::CommonProgramsFolder() + kApp + "\\";
    std::string desktopLink = modFinalizacion::DesktopFolder() + kApp + ".lnk";
    std::string quickLaunchLink = modFinalizacion::QuickLaunchFolder() + kApp + ".lnk";
};

TEST_F(FinishTest, NoOptionTickedDoesNothing) {
    modFinalizacion::CreateShortcutsAndRunIn(install, FinishOptions{});
    EXPECT_FALSE(fso::FolderExists(startMenu));
    EXPECT_FALSE(fso::FileExists(desktopLink));
    EXPECT_FALSE(fso::FileExists(install + "Uninstall.log"));
    EXPECT_TRUE(FileNames(install).empty());
}

TEST_F(FinishTest, StartMenuFolderWithTwoShortcutsAndTheirLines) {
    modFinalizacion::CreateShortcutsAndRunIn(install, {.StartMenu = true});

    std::string first = startMenu + kApp + ".lnk";
    std::string second = startMenu + "Configuration.lnk";
    EXPECT_EQ(FileNames(startMenu), (std::vector<std::string>{"Configuration.lnk", kApp + ".lnk"}));
    EXPECT_EQ(Log(), first + "\r\n" + second + "\r\n");
    // Only the target and its folder, with the folder's final "\", are set.
    shelllink::LinkInfo app = shelllink::Read(first);
    EXPECT_EQ(app.target, install + "HorvaneLite.exe");
    EXPECT_EQ(app.workingFolder, install);
    shelllink::LinkInfo tool = shelllink::Read(second);
    EXPECT_EQ(tool.target, install + "Tools\\Config Tool.exe");
    EXPECT_EQ(tool.workingFolder, install + "Tools\\");
    EXPECT_FALSE(fso::FileExists(desktopLink));
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(FinishTest, AnEmptyStartMenuListStillMakesTheFolder) {
    modDeclarate::SetupConfig.ShortcutPrograms = {{}};
    modFinalizacion::CreateShortcutsAndRunIn(install, {.StartMenu = true});
    EXPECT_TRUE(fso::FolderExists(startMenu));
    EXPECT_TRUE(FileNames(startMenu).empty());
    EXPECT_FALSE(fso::FileExists(install + "Uninstall.log"));
}

TEST_F(FinishTest, DesktopShortcutNamedByItsCaption) {
    modFinalizacion::CreateShortcutsAndRunIn(install, {.Desktop = true});
    ASSERT_TRUE(fso::FileExists(desktopLink));
    EXPECT_EQ(shelllink::Read(desktopLink).target, install + "HorvaneLite.exe");
    EXPECT_EQ(Log(), desktopLink + "\r\n");
    EXPECT_FALSE(fso::FolderExists(startMenu));
}

TEST_F(FinishTest, ASecondRunAddsEachPathAgain) {
    ASSERT_TRUE(modSystem::CreateDirectory(modFinalizacion::QuickLaunchFolder()));
    FinishOptions shortcuts{.StartMenu = true, .Desktop = true, .QuickLaunch = true};
    modFinalizacion::CreateShortcutsAndRunIn(install, shortcuts);
    std::string once = Log();
    EXPECT_EQ(once, startMenu + kApp + ".lnk\r\n" + startMenu + "Configuration.lnk\r\n" + desktopLink +
                        "\r\n" + quickLaunchLink + "\r\n");
    modFinalizacion::CreateShortcutsAndRunIn(install, shortcuts);
    EXPECT_EQ(Log(), once + once);
}

TEST_F(FinishTest, OnlyRunStartsTheApplicationInTheInstallationFolder) {
    ASSERT_TRUE(
        CopyFileA(FixturePath("StartRecorder.exe").c_str(), (install + "HorvaneLite.exe").c_str(), FALSE));
    modFinalizacion::CreateShortcutsAndRunIn(install, {.RunApplication = true});
    EXPECT_EQ(WaitForRecord(install + "started-in.txt") + "\\", install);
    EXPECT_FALSE(fso::FolderExists(startMenu));
    EXPECT_FALSE(fso::FileExists(install + "Uninstall.log"));
}

// The Quick Launch folder is not created: its shortcut is skipped without a line,
// and the options around it still run.
TEST_F(FinishTest, AShortcutThatCannotBeSavedIsSkipped) {
    RemovePath(modFinalizacion::QuickLaunchFolder());
    ASSERT_TRUE(
        CopyFileA(FixturePath("StartRecorder.exe").c_str(), (install + "HorvaneLite.exe").c_str(), FALSE));
    modFinalizacion::CreateShortcutsAndRunIn(install,
                                             {.Desktop = true, .QuickLaunch = true, .RunApplication = true});
    EXPECT_FALSE(fso::FileExists(quickLaunchLink));
    EXPECT_EQ(Log(), desktopLink + "\r\n");
    EXPECT_EQ(WaitForRecord(install + "started-in.txt") + "\\", install);
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(FinishTest, AddShortcutLogsOnlyWhatItSaved) {
    std::string folder = temp / "links\\";
    EXPECT_FALSE(modFinalizacion::AddShortcutIn(install, "C:\\x\\a.exe", folder, "missing folder"));
    ASSERT_TRUE(modSystem::CreateDirectory(folder));
    EXPECT_TRUE(modFinalizacion::AddShortcutIn(install, "a.exe", folder, "no folder in target"));
    EXPECT_EQ(shelllink::Read(folder + "no folder in target.lnk").workingFolder, "");
    EXPECT_EQ(Log(), folder + "no folder in target.lnk\r\n");
}

// The step's thread may have COM already, in either apartment, or not at all.
TEST_F(FinishTest, ShortcutsWhateverTheThreadsComApartment) {
    std::string folder = temp / "links\\";
    ASSERT_TRUE(modSystem::CreateDirectory(folder));
    const std::pair<const char*, DWORD> apartments[] = {
        {"none", 0}, {"single-threaded", COINIT_APARTMENTTHREADED}, {"multi-threaded", COINIT_MULTITHREADED}};
    for (const auto& [name, model] : apartments) {
        bool saved = false;
        std::thread([&, model = model, name = name] {
            bool initialised = model != 0 && SUCCEEDED(CoInitializeEx(nullptr, model));
            saved = modFinalizacion::AddShortcutIn(install, install + "HorvaneLite.exe", folder, name);
            if (initialised) CoUninitialize();
        }).join();
        EXPECT_TRUE(saved) << name;
        EXPECT_EQ(shelllink::Read(folder + name + ".lnk").target, install + "HorvaneLite.exe") << name;
    }
}

} // namespace
