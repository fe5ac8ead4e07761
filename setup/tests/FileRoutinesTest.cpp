#include "platform/FileSystem.h"
#include "TestSupport.h"
#include "platform/Win32Handles.h"
#include "modResources.h"
#include "modSystem.h"

#include <gtest/gtest.h>

namespace {

class FileRoutinesTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }

    void MakeReadOnly(const std::string& path) { SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY); }
    bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

    BoxRecorder recorder;
    TempFolder temp;
};

TEST_F(FileRoutinesTest, SaveResourceReplacesALongerFileWhole) {
    WriteBytes(temp / "out.bin", std::string(1000, 'z'));
    EXPECT_TRUE(modResources::SaveResource("SHORT", "TESTDATA", temp / "out.bin"));
    EXPECT_EQ(ReadBytes(temp / "out.bin"), "RESOURCE-BYTES");
    EXPECT_TRUE(modResources::SaveResource("SHORT", "TESTDATA", temp / "new.bin"));
    EXPECT_EQ(ReadBytes(temp / "new.bin"), "RESOURCE-BYTES");
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(FileRoutinesTest, SaveResourceReplacesHiddenAndSystemFilesToo) {
    for (DWORD attributes : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
        std::string path = temp / ("marked" + std::to_string(attributes) + ".bin");
        WriteBytes(path, std::string(1000, 'z'));
        SetFileAttributesA(path.c_str(), attributes);
        EXPECT_TRUE(modResources::SaveResource("SHORT", "TESTDATA", path)) << attributes;
        EXPECT_EQ(ReadBytes(path), "RESOURCE-BYTES") << attributes;
    }
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(FileRoutinesTest, SaveResourceFailuresNameTheTarget) {
    EXPECT_FALSE(modResources::SaveResource("NOSUCH", "TESTDATA", temp / "none.bin"));
    EXPECT_FALSE(fso::FileExists(temp / "none.bin"));
    EXPECT_FALSE(modResources::SaveResource("SHORT", "TESTDATA", temp / "missing\\folder.bin"));
    ASSERT_EQ(recorder.boxes().size(), 2u);
    EXPECT_TRUE(StartsWith(recorder.boxes()[0].text,
                           "Could not save resource file: " + (temp / "none.bin") + "\r\n["));
    EXPECT_TRUE(StartsWith(recorder.boxes()[1].text,
                           "Could not save resource file: " + (temp / "missing\\folder.bin")));
}

TEST_F(FileRoutinesTest, DeleteFileRemovesReadOnlyFilesAndIgnoresMissingOnes) {
    WriteBytes(temp / "ro.txt", "x");
    MakeReadOnly(temp / "ro.txt");
    EXPECT_TRUE(modSystem::DeleteFile(temp / "ro.txt", true));
    EXPECT_FALSE(fso::FileExists(temp / "ro.txt"));
    EXPECT_TRUE(modSystem::DeleteFile(temp / "never.txt", true));
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(FileRoutinesTest, DeleteFileOfALockedFileReportsOnlyWhenAsked) {
    std::string path = temp / "locked.txt";
    WriteBytes(path, "x");
    UniqueHandle lock(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    EXPECT_FALSE(modSystem::DeleteFile(path, false));
    EXPECT_TRUE(recorder.boxes().empty());
    EXPECT_FALSE(modSystem::DeleteFile(path, true));
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_TRUE(StartsWith(recorder.boxes()[0].text, "Could not remove file: " + path + "\r\n["))
        << recorder.boxes()[0].text;
    EXPECT_TRUE(fso::FileExists(path));
}

TEST_F(FileRoutinesTest, MoveFileReplacesAWritableTarget) {
    WriteBytes(temp / "src", "new");
    WriteBytes(temp / "dst", "old");
    modSystem::MoveFile(temp / "src", temp / "dst");
    EXPECT_FALSE(fso::FileExists(temp / "src"));
    EXPECT_EQ(ReadBytes(temp / "dst"), "new");
    modSystem::MoveFile(temp / "dst", temp / "fresh");
    EXPECT_EQ(ReadBytes(temp / "fresh"), "new");
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(FileRoutinesTest, MoveFileOntoAReadOnlyTargetChangesNothing) {
    WriteBytes(temp / "src", "new");
    WriteBytes(temp / "dst", "old");
    MakeReadOnly(temp / "dst");
    modSystem::MoveFile(temp / "src", temp / "dst");
    EXPECT_EQ(ReadBytes(temp / "src"), "new");
    EXPECT_EQ(ReadBytes(temp / "dst"), "old");
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_TRUE(StartsWith(recorder.boxes()[0].text, "Could not move file: " + (temp / "dst") + "\r\n["));
}

TEST_F(FileRoutinesTest, MoveFileOfAMissingSourceIsReported) {
    modSystem::MoveFile(temp / "absent", temp / "dst");
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_TRUE(StartsWith(recorder.boxes()[0].text, "Could not move file: " + (temp / "dst")));
}

TEST(GetExtension, TextAfterTheLastDotLowerCased) {
    const std::pair<const char*, const char*> cases[] = {
        {"lib.tlb_", "tlb_"},           {"NOEXT", "noext"}, {"x.dll_", "dll_"},    {"a.b.OCX", "ocx"},
        {"README", "readme"},           {"trailing.", ""},  {".hidden", "hidden"}, {"", ""},
        {"C:\\dir.d\\file", "d\\file"},
    };
    for (const auto& [name, extension] : cases)
        EXPECT_EQ(modSystem::GetExtension(name), extension) << name;
}

} // namespace
