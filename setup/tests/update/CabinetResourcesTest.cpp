// Writing the built-in cabinets into the cabinet folder.
#include "UpdateTestSupport.h"
#include "modUpdate.h"
#include "modUpdateCabinetFolder.h"
#include "modUpdateCabinetRecord.h"

namespace {

using CabinetResourcesTest = UpdateTest;

// The call returns the number of characters copied, without the closing null, so buffer and count
// together make the string. The result ends in a backslash, so names can be appended directly.
std::string WindowsTemp() {
    char windows[MAX_PATH];
    return std::string(windows, GetSystemWindowsDirectoryA(windows, MAX_PATH)) + "\\Temp\\";
}

// Lower-case digits fail. An empty string passes, so the length has to be checked separately, as
// the caller does.
bool IsHex(const std::string& text) {
    return text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// Moves the folder away and back, so a success leaves it at its old path. The name must come
// without a trailing backslash: with one, the target would lie inside the folder itself.
bool Renamed(const std::string& folder) {
    const std::string elsewhere = folder + "-elsewhere";
    if (!MoveFileA(folder.c_str(), elsewhere.c_str())) return false;
    MoveFileA(elsewhere.c_str(), folder.c_str());
    return true;
}

// The fixture points TMP and TEMP at a folder of the test's: the user's temporary folder.
TEST_F(CabinetResourcesTest, TheCabinetFolderIsNewEachRunInTheWindowsTempAndNeverInTheUsersTemporaryFolder) {
    EXPECT_EQ(modUpdate::CabinetFolder(), "") << "none before the step makes one";
    EXPECT_EQ(modUpdate::CabinetFolderParent(), WindowsTemp());
    modUpdate::WriteCabinetResources();
    const std::string first = modUpdate::CabinetFolder();
    // rfind with position 0 matches only at the very start, so this is a prefix check. It is an
    // ASSERT because the substr below throws when the string is shorter than the parent path.
    ASSERT_EQ(first.rfind(WindowsTemp() + "QTV-", 0), 0u) << first;
    // Cuts off the parent in front and the one trailing backslash, leaving "QTV-" and 32 digits,
    // 36 characters in all.
    const std::string name = first.substr(WindowsTemp().size(), first.size() - WindowsTemp().size() - 1);
    EXPECT_EQ(name.size(), 4u + 32u) << name;
    EXPECT_TRUE(IsHex(name.substr(4))) << name;
    EXPECT_EQ(FileNames(temp.path()), std::vector<std::string>{})
        << "the user's temporary folder is not touched";

    modUpdate::WriteCabinetResources();
    const std::string second = modUpdate::CabinetFolder();
    EXPECT_NE(second, first);
    EXPECT_EQ(GetFileAttributesA(first.c_str()), INVALID_FILE_ATTRIBUTES) << "the earlier one is removed";
    EXPECT_EQ(FileNames(second), (std::vector<std::string>{"101.cab", "102.cab", "103.cab"}));
}

TEST_F(CabinetResourcesTest, TheCabinetFolderIsHeldUntilRemovedThenGoneWithAllInIt) {
    modUpdate::WriteCabinetResources();
    const std::string folder = modUpdate::CabinetFolder();
    // Without the trailing backslash, as Renamed needs it.
    const std::string path = folder.substr(0, folder.size() - 1);
    ASSERT_TRUE(modUpdate::CabinetFolderHeld());
    EXPECT_FALSE(Renamed(path)) << "renamed while held";
    EXPECT_FALSE(RemoveDirectoryA(path.c_str())) << "removed while held";
    // RemoveDirectory refuses a folder that still has something in it, so the removal has to empty
    // this subfolder first.
    CreateDirectoryA((folder + "extract").c_str(), nullptr);
    WriteBytes(folder + "extract\\left.dll", "left by a step");
    // DeleteFile refuses a read-only file, so this one is gone afterwards only if the removal
    // copes with the attribute.
    SetFileAttributesA((folder + "101.cab").c_str(), FILE_ATTRIBUTE_READONLY);

    modUpdate::RemoveCabinetFolder();

    EXPECT_FALSE(modUpdate::CabinetFolderHeld());
    EXPECT_EQ(modUpdate::CabinetFolder(), "");
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
    modUpdate::RemoveCabinetFolder(); // nothing held: nothing to do
}

TEST_F(CabinetResourcesTest, ACabinetFolderThatCannotBeMadeIsReportedAndNothingIsWrittenAnywhere) {
    const std::string missing = temp / "missing\\";
    // One parent does not exist, the other is empty. For the empty one the reported path begins
    // directly with "QTV-".
    for (const std::string& parent : {missing, std::string()}) {
        // A new recorder for each parent, so the count of one box holds for that parent alone.
        BoxRecorder boxes;
        EXPECT_FALSE(modUpdate::MakeCabinetFolder(parent)) << parent;
        ASSERT_EQ(boxes.boxes().size(), 1u) << parent;
        EXPECT_EQ(boxes.boxes()[0].text.rfind("Error in CreateDirectory():" + parent + "QTV-", 0), 0u)
            << boxes.boxes()[0].text;
        EXPECT_FALSE(modUpdate::CabinetFolderHeld()) << parent;
        EXPECT_EQ(modUpdate::CabinetFolder(), "") << parent;
    }
    EXPECT_EQ(FileNames(temp.path()), std::vector<std::string>{});
}

TEST_F(CabinetResourcesTest, WritesTheThreeCabinetsIntoANewFolder) {
    BoxRecorder boxes;
    modUpdate::WriteCabinetResources();
    std::string folder = modUpdate::CabinetFolder();
    EXPECT_EQ(FileNames(folder), (std::vector<std::string>{"101.cab", "102.cab", "103.cab"}));
    for (const char* file : {"101.cab", "102.cab", "103.cab"})
        EXPECT_EQ(ReadBytes(folder + file), BuiltInCabinet(file)) << file;
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(CabinetResourcesTest, ReplacesFilesWhole) {
    const std::string folder = temp.path() + "\\";
    // This file is 100 bytes longer than the real cabinet, so writing over it without truncating
    // would leave a tail of x. The next one is shorter, and 102.cab is absent.
    WriteBytes(folder + "101.cab", std::string(BuiltInCabinet("101.cab").size() + 100, 'x'));
    WriteBytes(folder + "103.cab", "short");
    WriteBytes(folder + "other.txt", "kept");
    modUpdate::WriteCabinetsInto(folder);
    EXPECT_EQ(ReadBytes(folder + "101.cab"), BuiltInCabinet("101.cab"));
    EXPECT_EQ(ReadBytes(folder + "103.cab"), BuiltInCabinet("103.cab"));
    EXPECT_EQ(ReadBytes(folder + "other.txt"), "kept");
}

TEST_F(CabinetResourcesTest, ACabinetThatCannotBeWrittenIsReportedAndTheNextWritten) {
    const std::string folder = temp.path() + "\\";
    // A file cannot be created under a name that a directory already has, so just this one write
    // fails. The check on 103.cab shows that the loop goes on after it.
    CreateDirectoryA((folder + "102.cab").c_str(), nullptr); // a folder where the file belongs
    BoxRecorder boxes;
    modUpdate::WriteCabinetsInto(folder);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text.rfind("Could not save resource file: " + folder + "102.cab\r\n", 0), 0u);
    EXPECT_EQ(ReadBytes(folder + "103.cab"), BuiltInCabinet("103.cab"));
}

} // namespace

namespace {

using CabinetRecordTest = UpdateTest;

// Shares reading, writing and deleting, so it does not itself conflict with a handle that is
// already open; a refusal comes from what that handle denies. A missing file also gives false.
bool OpensForWriting(const std::string& path) {
    UniqueHandle file(CreateFileA(path.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file);
}

TEST_F(CabinetRecordTest, OnlyTheBytesWrittenAreTakenAndNobodyChangesThemWhileTaken) {
    modUpdate::WriteCabinetResources();
    const std::string folder = modUpdate::CabinetFolder();
    {
        // The inner block closes this handle before the cabinets are written again further down,
        // which removes the folder it lies in.
        UniqueHandle taken = modUpdate::OpenRecordedCabinet(folder + "101.cab", "101.cab");
        ASSERT_TRUE(taken);
        EXPECT_FALSE(OpensForWriting(folder + "101.cab"));
        // Renaming and deleting both need delete access, which the taken handle must therefore not
        // share.
        EXPECT_FALSE(MoveFileA((folder + "101.cab").c_str(), (folder + "moved.cab").c_str()));
        EXPECT_FALSE(DeleteFileA((folder + "101.cab").c_str()));
    }
    // Changed on disk after it was written, by one byte or by another cabinet's bytes.
    std::string changed = BuiltInCabinet("102.cab");
    // Flips a single bit of the last byte. The length stays the same, so only a comparison of the
    // content can notice it.
    changed.back() ^= 0x01;
    WriteBytes(folder + "102.cab", changed);
    // A genuine cabinet under the wrong name: the bytes have to match what was written for that
    // very name.
    WriteBytes(folder + "103.cab", BuiltInCabinet("101.cab"));
    EXPECT_FALSE(modUpdate::OpenRecordedCabinet(folder + "102.cab", "102.cab"));
    EXPECT_FALSE(modUpdate::OpenRecordedCabinet(folder + "103.cab", "103.cab"));
    // Never written by the program.
    WriteBytes(folder + "104.cab", BuiltInCabinet("101.cab"));
    EXPECT_FALSE(modUpdate::OpenRecordedCabinet(folder + "104.cab", "104.cab"));
    // Written again: the new write is what counts.
    modUpdate::WriteCabinetResources();
    // The folder is asked for again, because the second write made a new one and removed the one
    // in the local variable.
    EXPECT_TRUE(modUpdate::OpenRecordedCabinet(modUpdate::CabinetFolder() + "102.cab", "102.cab"));
}

TEST_F(CabinetRecordTest, ALinkStandingInPlaceOfACabinetIsReplacedNotWrittenThrough) {
    const std::string folder = temp / "cabinets\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string elsewhere = temp / "elsewhere.txt";
    WriteBytes(elsewhere, "not the program's to write");
    // A hard link is a second name for the same file, so opening 101.cab and writing into it would
    // change elsewhere.txt as well. The old name has to be dropped and a new file made.
    ASSERT_TRUE(CreateHardLinkA((folder + "101.cab").c_str(), elsewhere.c_str(), nullptr));
    modUpdate::WriteCabinetsInto(folder);
    EXPECT_EQ(ReadBytes(elsewhere), "not the program's to write");
    EXPECT_EQ(ReadBytes(folder + "101.cab"), BuiltInCabinet("101.cab"));
}

} // namespace
