#include "FolderLinks.h"
#include "TestSupport.h"
#include "platform/FileSystem.h"
#include "modSystem.h"

#include <gtest/gtest.h>
#include <shlobj.h>

namespace {

class FolderRoutinesTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
    BoxRecorder recorder;
    TempFolder temp;
};

TEST_F(FolderRoutinesTest, CreateDirectoryMakesEveryMissingLevel) {
    for (std::string path : {temp / "A\\B\\", temp / "C\\D"}) {
        EXPECT_TRUE(modSystem::CreateDirectory(path)) << path;
        EXPECT_TRUE(fso::FolderExists(path)) << path;
        EXPECT_TRUE(modSystem::CreateDirectory(path)) << path; // again: nothing to do
    }
    EXPECT_TRUE(fso::FolderExists(temp / "A"));
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(FolderRoutinesTest, CreateDirectoryFromARootWithoutDriveFailsAtOnce) {
    std::string path = "\\qv-rootless-" + std::to_string(GetCurrentProcessId()) + "\\sub";
    EXPECT_FALSE(modSystem::CreateDirectory(path));
    EXPECT_FALSE(fso::FolderExists("C:" + path.substr(0, path.find('\\', 1))));
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text.rfind("Error in CreateDirectory():" + path + "\r\n[", 0), 0u)
        << recorder.boxes()[0].text;
}

TEST_F(FolderRoutinesTest, CreateDirectoryKeepsTheLevelsMadeBeforeAFailure) {
    WriteBytes(temp / "file", "a file where a folder should be");
    std::string path = temp / "new\\..\\file\\x";
    EXPECT_FALSE(modSystem::CreateDirectory(path));
    EXPECT_TRUE(fso::FolderExists(temp / "new"));
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text.rfind("Error in CreateDirectory():" + path + "\r\n[", 0), 0u);
}

TEST_F(FolderRoutinesTest, RemoveDirectoryTakesTheWholeContent) {
    ASSERT_TRUE(modSystem::CreateDirectory(temp / "T\\x\\deep"));
    WriteBytes(temp / "T\\x\\a.txt", "a");
    WriteBytes(temp / "T\\x\\deep\\ro.txt", "b");
    SetFileAttributesA((temp / "T\\x\\deep\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(modSystem::RemoveDirectory(temp / "T\\x\\", true));
    EXPECT_FALSE(fso::FolderExists(temp / "T\\x"));
    EXPECT_TRUE(fso::FolderExists(temp / "T"));
    EXPECT_TRUE(modSystem::RemoveDirectory(temp / "T\\x\\", true)); // missing: nothing to do
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(FolderRoutinesTest, RemoveDirectoryInUseReportsOnlyWhenAsked) {
    ASSERT_TRUE(modSystem::CreateDirectory(temp / "busy"));
    WriteBytes(temp / "busy\\open.txt", "x");
    HANDLE open =
        CreateFileA((temp / "busy\\open.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(modSystem::RemoveDirectory(temp / "busy", false));
    EXPECT_TRUE(recorder.boxes().empty());
    EXPECT_FALSE(modSystem::RemoveDirectory(temp / "busy\\", true));
    CloseHandle(open);
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text.rfind("Could not remove directory: " + (temp / "busy") + "\r\n[", 0),
              0u)
        << recorder.boxes()[0].text;
}

// What a link points to keeps every file, whether the folder to be removed is itself a
// link or holds links to a folder and to a file. Windows removes a link as a name;
// Wine has no call that removes one of its Unix links without following it, so there
// the removal stops with its report and leaves the link.
TEST_F(FolderRoutinesTest, RemoveDirectoryNeverFollowsALink) {
    ASSERT_FALSE(LinkKindsMadeHere().empty());
    std::string outside = temp / "outside";
    ASSERT_TRUE(modSystem::CreateDirectory(outside));
    WriteBytes(outside + "\\keep.txt", "keep");
    for (LinkKind kind : LinkKindsMadeHere()) {
        SCOPED_TRACE(Describe(kind));
        bool removable = kind != LinkKind::Unix;
        std::string link = temp / "extract";
        std::string holder = temp / "holder";
        ASSERT_TRUE(MakeLink(kind, link, outside));
        ASSERT_TRUE(modSystem::CreateDirectory(holder));
        WriteBytes(holder + "\\own.txt", "own");
        ASSERT_TRUE(MakeLink(kind, holder + "\\sub", outside));
        ASSERT_TRUE(MakeLink(kind, holder + "\\file.txt", outside + "\\keep.txt"));
        size_t reported = recorder.boxes().size();

        EXPECT_EQ(modSystem::RemoveDirectory(link + "\\", true), removable);
        EXPECT_EQ(modSystem::RemoveDirectory(holder, true), removable);

        EXPECT_EQ(ReadBytes(outside + "\\keep.txt"), "keep");
        EXPECT_EQ(FileNames(outside), std::vector<std::string>{"keep.txt"});
        EXPECT_EQ(fso::FolderExists(link), !removable);
        EXPECT_EQ(fso::FolderExists(holder), !removable);
        if (!removable) {
            ASSERT_EQ(recorder.boxes().size(), reported + 2);
            const std::string& text = recorder.boxes()[reported].text;
            EXPECT_EQ(text.rfind("Could not remove directory: " + link + "\r\n[681] ", 0), 0u) << text;
            for (const std::string& made : {link, holder + "\\sub", holder + "\\file.txt"})
                EXPECT_TRUE(RemoveMadeLink(kind, made)) << made;
        }
        modSystem::RemoveDirectory(holder, false);
    }
}

TEST(IsDriveOrRoot, DrivesAndRootsHoweverWritten) {
    const std::pair<const char*, bool> cases[] = {
        {"C:", true},
        {"C:\\", true},
        {"\\", true},
        {"C:\\windows\\..", true},
        {"\\\\server\\share", true},
        {"\\\\server\\share\\", true},
        {"C:\\windows", false},
        {"C:\\windows\\", false},
        {"\\\\server\\share\\dir", false},
        {"relative", false},
    };
    for (const auto& [path, root] : cases)
        EXPECT_EQ(fso::IsDriveOrRoot(path), root) << path;
}

TEST_F(FolderRoutinesTest, RemoveDirectoryOfABareDriveLeavesItsCurrentFolder) {
    // "C:" stands for the current folder of drive C: here the throw-away folder.
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(temp.path().c_str()));
    WriteBytes(temp / "keep.txt", "x");
    std::string drive = temp.path().substr(0, 2);

    EXPECT_FALSE(modSystem::RemoveDirectory(drive, true));
    SetCurrentDirectoryA(previous);

    EXPECT_TRUE(fso::FileExists(temp / "keep.txt"));
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text.rfind("Could not remove directory: " + drive + "\r\n[5] ", 0), 0u)
        << recorder.boxes()[0].text;
}

TEST(SystemFolders, EachEndsInABackslashAndExists) {
    char system[MAX_PATH];
    UINT n = GetSystemDirectoryA(system, MAX_PATH); // a 64-bit process is not under WoW64
    EXPECT_EQ(modSystem::SystemDirectory(), std::string(system, n) + "\\");

    char programFiles[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, programFiles, CSIDL_PROGRAM_FILES, FALSE));
    EXPECT_EQ(modSystem::ProgramFilesDirectory(), std::string(programFiles) + "\\");

    for (std::string folder :
         {modSystem::SystemDirectory(), modSystem::ProgramFilesDirectory(), modSystem::AppDataDirectory(),
          modSystem::TempDirectory(), modSystem::SpecialFolder(CSIDL_DESKTOPDIRECTORY)}) {
        ASSERT_GT(folder.size(), 3u) << folder;
        EXPECT_EQ(folder.back(), '\\') << folder;
        EXPECT_TRUE(fso::FolderExists(folder.substr(0, folder.size() - 1))) << folder;
    }
}

TEST(SystemFolders, UnknownSpecialFolderGivesABackslashAlone) {
    EXPECT_EQ(modSystem::SpecialFolder(0x7F), "\\");
    EXPECT_EQ(modSystem::SpecialFolder(-1), "\\");
}

} // namespace
