// Writing the built-in cabinets into the cabinet folder.
#include "UpdateTestSupport.h"
#include "modUpdate.h"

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
