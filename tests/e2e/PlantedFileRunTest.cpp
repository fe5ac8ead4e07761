// What another program of the same user puts where the setup program works, before it starts:
// a default installation must not place or register it.
#include "support/InstallRun.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

TEST_F(InstallRun, ALibraryPlantedInTheExtractionFolderBeforeTheStartIsNotPlacedOrRegistered) {
    // The control stand-in: registered under any name, it leaves a mark under that name.
    const std::string library = ReadBytes(BuildFile("payload\\stand-ins\\MSCOMCTL.OCX"));
    ASSERT_FALSE(library.empty());
    const std::string extraction = CabinetFolder() + "extract\\";
    CreateFolders(extraction);
    WriteBytes(extraction + "Planted.dll", library);
    WriteBytes(CabinetFolder() + "Planted.ocx", library);

    InstallWithDefaults();

    ExpectLibrariesPlaced();
    for (const char* name : {"Planted.dll", "Planted.ocx"}) {
        EXPECT_FALSE(FileExists(SystemFolder() + name)) << name;
        EXPECT_EQ(ControlMarks(name), "") << name;
    }
    EXPECT_FALSE(FolderExists(extraction));
}

} // namespace
