// Writing the built-in cabinets into the cabinet folder.
#include "UpdateTestSupport.h"
#include "modUpdate.h"
#include "modUpdateCabinetRecord.h"

namespace {

using CabinetResourcesTest = UpdateTest;

TEST_F(CabinetResourcesTest, TheCabinetFolderIsQtvInTheTemporaryFolder) {
    EXPECT_EQ(modUpdate::CabinetFolder(), temp.path() + "\\QTV\\");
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

TEST_F(CabinetResourcesTest, ReplacesTheFilesOfAnEarlierRunWhole) {
    std::string folder = modUpdate::CabinetFolder();
    CreateDirectoryA(folder.c_str(), nullptr);
    WriteBytes(folder + "101.cab", std::string(BuiltInCabinet("101.cab").size() + 100, 'x'));
    WriteBytes(folder + "103.cab", "short");
    WriteBytes(folder + "other.txt", "kept");
    modUpdate::WriteCabinetResources();
    EXPECT_EQ(ReadBytes(folder + "101.cab"), BuiltInCabinet("101.cab"));
    EXPECT_EQ(ReadBytes(folder + "103.cab"), BuiltInCabinet("103.cab"));
    EXPECT_EQ(ReadBytes(folder + "other.txt"), "kept");
}

TEST_F(CabinetResourcesTest, ACabinetThatCannotBeWrittenIsReportedAndTheNextWritten) {
    std::string folder = modUpdate::CabinetFolder();
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "102.cab").c_str(), nullptr); // a folder where the file belongs
    BoxRecorder boxes;
    modUpdate::WriteCabinetResources();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text.rfind("Could not save resource file: " + folder + "102.cab\r\n", 0), 0u);
    EXPECT_EQ(ReadBytes(folder + "103.cab"), BuiltInCabinet("103.cab"));
}

} // namespace

namespace {

using CabinetRecordTest = UpdateTest;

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
        UniqueHandle taken = modUpdate::OpenRecordedCabinet(folder + "101.cab", "101.cab");
        ASSERT_TRUE(taken);
        EXPECT_FALSE(OpensForWriting(folder + "101.cab"));
        EXPECT_FALSE(MoveFileA((folder + "101.cab").c_str(), (folder + "moved.cab").c_str()));
        EXPECT_FALSE(DeleteFileA((folder + "101.cab").c_str()));
    }
    // Changed on disk after it was written, by one byte or by another cabinet's bytes.
    std::string changed = BuiltInCabinet("102.cab");
    changed.back() ^= 0x01;
    WriteBytes(folder + "102.cab", changed);
    WriteBytes(folder + "103.cab", BuiltInCabinet("101.cab"));
    EXPECT_FALSE(modUpdate::OpenRecordedCabinet(folder + "102.cab", "102.cab"));
    EXPECT_FALSE(modUpdate::OpenRecordedCabinet(folder + "103.cab", "103.cab"));
    // Never written by the program.
    WriteBytes(folder + "104.cab", BuiltInCabinet("101.cab"));
    EXPECT_FALSE(modUpdate::OpenRecordedCabinet(folder + "104.cab", "104.cab"));
    // Written again: the new write is what counts.
    modUpdate::WriteCabinetResources();
    EXPECT_TRUE(modUpdate::OpenRecordedCabinet(folder + "102.cab", "102.cab"));
}

TEST_F(CabinetRecordTest, ALinkStandingInPlaceOfACabinetIsReplacedNotWrittenThrough) {
    const std::string folder = modUpdate::CabinetFolder();
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string elsewhere = temp / "elsewhere.txt";
    WriteBytes(elsewhere, "not the program's to write");
    ASSERT_TRUE(CreateHardLinkA((folder + "101.cab").c_str(), elsewhere.c_str(), nullptr));
    modUpdate::WriteCabinetResources();
    EXPECT_EQ(ReadBytes(elsewhere), "not the program's to write");
    EXPECT_EQ(ReadBytes(folder + "101.cab"), BuiltInCabinet("101.cab"));
}

TEST_F(CabinetRecordTest, TheCabinetFolderIsHeldUntilReleased) {
    modUpdate::WriteCabinetResources();
    const std::string folder = temp / "QTV";
    const std::string elsewhere = temp / "QTV-elsewhere";
    EXPECT_TRUE(modUpdate::CabinetFolderHeld());
    EXPECT_FALSE(MoveFileA(folder.c_str(), elsewhere.c_str()));
    modUpdate::ReleaseCabinetFolder();
    EXPECT_FALSE(modUpdate::CabinetFolderHeld());
    EXPECT_TRUE(MoveFileA(folder.c_str(), elsewhere.c_str()));
}

// Neither CreateDirectory's failure nor SaveResource's: the step's own, silent.
TEST_F(CabinetRecordTest, ACabinetFolderThatCannotBeHeldEndsTheWritingSilently) {
    const std::string folder = modUpdate::CabinetFolder();
    CreateDirectoryA(folder.c_str(), nullptr);
    UniqueHandle other(CreateFileA(folder.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(other);
    BoxRecorder boxes;
    modUpdate::WriteCabinetResources();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_FALSE(modUpdate::CabinetFolderHeld());
    EXPECT_EQ(FileNames(folder), std::vector<std::string>{});
}

} // namespace
