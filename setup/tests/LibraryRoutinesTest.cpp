/*
 * Checks how a library's major version is read and how MoveDll uses it to choose between replacing
 * the target and dropping the source. The fixture copies libraries of known version into a
 * temporary folder, so the tests can alter, lock or lose them freely. ReadVersionInfo and
 * MajorVersion are also called apart from GetDllVersion, which lets a version block be edited in
 * memory between the two. Message boxes end up in the recorder, where an empty list means that
 * nothing was reported.
 */
#include "platform/FileSystem.h"
#include "TestSupport.h"
#include "platform/Win32Handles.h"
#include "modSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

namespace {

class LibraryRoutinesTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }

    // A copy of the fixture library of this major version ("none": no version block).
    std::string Library(const std::string& version, const std::string& name) {
        std::string path = temp / name;
        CopyTestFile(FixturePath("version" + version + ".dll"), path);
        return path;
    }

    BoxRecorder recorder;
    TempFolder temp;
};

TEST_F(LibraryRoutinesTest, GetDllVersionGivesTheMajorVersionOnly) {
    EXPECT_EQ(modSystem::GetDllVersion(Library("6", "a.dll")), "6");
    EXPECT_EQ(modSystem::GetDllVersion(Library("10", "b.dll")), "10");
    EXPECT_EQ(modSystem::GetDllVersion(Library("none", "c.dll")), "");
    EXPECT_EQ(modSystem::GetDllVersion(temp / "missing.dll"), "");
    WriteBytes(temp / "text.dll", "not a library");
    EXPECT_EQ(modSystem::GetDllVersion(temp / "text.dll"), "");
    EXPECT_TRUE(recorder.boxes().empty());
}

// A version block that cannot be read, or holds no fixed file information, gives no
// version and no report; the major version is the high word read as signed.
TEST_F(LibraryRoutinesTest, AFailedVersionReadGivesNothingSilently) {
    const std::vector<char> six = modSystem::ReadVersionInfo(Library("6", "six.dll"));
    ASSERT_FALSE(six.empty());
    EXPECT_EQ(modSystem::MajorVersion(six), "6");

    std::vector<char> wrapped = six;
    const uint32_t signature = VS_FFI_SIGNATURE;
    // The place of the fixed part within the block is not assumed: it is found by the four bytes
    // of its signature, and a failed search ends the test before the offset is used.
    auto fixed = std::search(wrapped.begin(), wrapped.end(), reinterpret_cast<const char*>(&signature),
                             reinterpret_cast<const char*>(&signature) + sizeof signature);
    ASSERT_NE(fixed, wrapped.end());
    // dwFileVersionMS starts 8 bytes into the structure and is stored low byte first, so its high
    // word lies 8 + 2 = 10 bytes after the start of the signature. Both bytes at 0xFF make 0xFFFF,
    // which is -1 as a signed 16-bit number.
    const size_t majorAt = size_t(fixed - wrapped.begin()) + offsetof(VS_FIXEDFILEINFO, dwFileVersionMS) + 2;
    wrapped[majorAt] = wrapped[majorAt + 1] = char(0xFF);
    EXPECT_EQ(modSystem::MajorVersion(wrapped), "-1");

    EXPECT_EQ(modSystem::MajorVersion({}), "");
    WriteBytes(temp / "text.dll", "not a library");
    for (const std::string& unreadable :
         {Library("none", "none.dll"), temp / "missing.dll", temp / "text.dll"})
        EXPECT_TRUE(modSystem::ReadVersionInfo(unreadable).empty()) << unreadable;
    EXPECT_TRUE(recorder.boxes().empty());
}

// The versions pick the fixture files; `replaced` tells whether the source's bytes must be at the
// target afterwards. Equal versions replace, and so do two libraries without a version.
struct MoveCase {
    const char* source;
    const char* dest; // nullptr: no file at the target
    bool replaced;
};

TEST_F(LibraryRoutinesTest, MoveDllNeverReplacesAHigherMajorVersion) {
    const MoveCase cases[] = {
        {"9", "10", false}, // numbers, not texts: "9" would rank above "10"
        {"6", "10", false},     {"6", "6", true},   {"none", "6", false},
        {"none", "none", true}, {"10", "9", true},  {"10", nullptr, true},
    };
    // The version cannot tell source from target when both are the same fixture, as in 6 onto 6,
    // so the source alone gets this tail.
    const std::string mark = "SOURCE-COPY"; // after the image, where the loader does not look
    for (size_t i = 0; i < std::size(cases); ++i) {
        const MoveCase& c = cases[i];
        std::string label = std::string(c.source) + " onto " + (c.dest ? c.dest : "nothing");
        std::string source = Library(c.source, "src" + std::to_string(i) + ".dll");
        WriteBytes(source, ReadBytes(source) + mark);
        std::string dest = temp / ("dst" + std::to_string(i) + ".dll");
        if (c.dest) CopyTestFile(FixturePath(std::string("version") + c.dest + ".dll"), dest);

        modSystem::MoveDll(source, dest);

        // The source goes in both outcomes: moved onto the target, or deleted because the target
        // ranks higher.
        EXPECT_FALSE(fso::FileExists(source)) << label;
        std::string result = ReadBytes(dest);
        // The size is tested first, because on a shorter result the subtraction would wrap around
        // and compare would throw.
        EXPECT_EQ(result.size() >= mark.size() &&
                      result.compare(result.size() - mark.size(), mark.size(), mark) == 0,
                  c.replaced)
            << label;
    }
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(LibraryRoutinesTest, OlderSourceThatCannotBeDeletedIsReported) {
    std::string source = Library("9", "older.dll");
    std::string dest = Library("10", "newer.dll");
    // With 9 against 10 the source is to be deleted, and the read-only attribute makes that
    // deletion fail.
    SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_READONLY);
    modSystem::MoveDll(source, dest);
    ASSERT_EQ(recorder.boxes().size(), 1u);
    // rfind from position 0 can match only at the start, so this is a prefix test; what follows
    // the bracket is not compared.
    EXPECT_EQ(recorder.boxes()[0].text.rfind("Could not move dll: " + dest + "\r\n[", 0), 0u)
        << recorder.boxes()[0].text;
    EXPECT_TRUE(fso::FileExists(source));
    EXPECT_EQ(modSystem::GetDllVersion(dest), "10");
}

TEST_F(LibraryRoutinesTest, MoveDllOntoALockedTargetIsReported) {
    std::string source = Library("10", "new.dll");
    std::string dest = Library("6", "held.dll");
    {
        // Share mode 0 keeps others from opening the file to read, write or delete it while the
        // handle lives. The block closes it before the results are checked.
        UniqueHandle lock(CreateFileA(dest.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(lock);
        modSystem::MoveDll(source, dest);
    }
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text.rfind("Could not move dll: " + dest + "\r\n[", 0), 0u)
        << recorder.boxes()[0].text;
    EXPECT_TRUE(fso::FileExists(source));
}

} // namespace
