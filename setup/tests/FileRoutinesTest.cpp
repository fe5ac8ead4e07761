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

UniqueHandle OpenToRead(const std::string& path, DWORD access = GENERIC_READ) {
    return UniqueHandle(
        CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
}

FILETIME LastWrite(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

TEST_F(FileRoutinesTest, CopyFromAnOpenFileTakesItsContentAttributesAndTimeOfLastWrite) {
    // Longer than one piece of the copy, and not a whole number of them.
    std::string content(150 * 1024 + 7, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 31 % 251);
    const std::string source = temp / "source.mdb", dest = temp / "dest.mdb";
    WriteBytes(source, content);
    WriteBytes(dest, content + "and an older, longer tail");
    const FILETIME written{0x12345600, 0x01D00000};
    {
        UniqueHandle file(
            CreateFileA(source.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &written));
    }
    SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    UniqueHandle held = OpenToRead(source);
    ASSERT_TRUE(held);
    char first[16];
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(held.get(), first, sizeof first, &read,
                         nullptr)); // the copy starts at the start all the same

    fso::CopyFile(held.get(), dest, true);

    EXPECT_EQ(ReadBytes(dest), content);
    EXPECT_EQ(GetFileAttributesA(dest.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE),
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    const FILETIME copied = LastWrite(dest);
    EXPECT_EQ(CompareFileTime(&copied, &written), 0);
}

TEST_F(FileRoutinesTest, CopyFromAnOpenFileFailsWithoutLeavingOrChangingATarget) {
    const std::string source = temp / "source.ini";
    WriteBytes(source, "new");
    struct Case {
        const char* what;
        std::string dest;
        bool overwrite;
        DWORD access; // of the source's handle
        int32_t error;
    };
    const Case cases[] = {
        {"onto a read-only file", temp / "readonly.ini", true, GENERIC_READ, ERROR_ACCESS_DENIED},
        {"onto a file, not overwriting", temp / "existing.ini", false, GENERIC_READ, ERROR_FILE_EXISTS},
        {"from a handle that cannot read", temp / "fresh.ini", true, FILE_READ_ATTRIBUTES,
         ERROR_ACCESS_DENIED},
    };
    WriteBytes(temp / "readonly.ini", "old");
    MakeReadOnly(temp / "readonly.ini");
    WriteBytes(temp / "existing.ini", "old");
    for (const Case& c : cases) {
        UniqueHandle held = OpenToRead(source, c.access);
        ASSERT_TRUE(held) << c.what;
        EXPECT_EQ(ErrorOf([&] { fso::CopyFile(held.get(), c.dest, c.overwrite); }), c.error) << c.what;
        if (c.dest == temp / "fresh.ini")
            EXPECT_FALSE(fso::FileExists(c.dest)) << c.what;
        else
            EXPECT_EQ(ReadBytes(c.dest), "old") << c.what;
    }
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
