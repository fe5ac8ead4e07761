// What another program of the same user does in the user's temporary folder, where the setup
// program once kept its cabinets, before the start or while it runs: plant libraries, point
// the folder elsewhere by a link, re-point it. The program works in a folder of its own that
// the user cannot reach, so none of it places, registers or removes anything.
#include "support/InstallRun.h"
#include "support/Machine.h"

#include "FolderLinks.h"
#include "ui/tests/UnixShell.h"

#include <gtest/gtest.h>

#include <shlobj.h>

using namespace e2e;

namespace {

// The control stand-in: registered under any name, it leaves a mark under that name.
std::string MarkingLibrary() {
    return ReadBytes(BuildFile("payload\\stand-ins\\MSCOMCTL.OCX"));
}

void ExpectNotPlacedOrRegistered(const char* name) {
    EXPECT_FALSE(FileExists(SystemFolder() + name)) << name;
    EXPECT_EQ(ControlMarks(name), "") << name;
}

// TEMP and TMP of this process, and so of the program it starts, while the object lives.
class UserTemporaryFolder {
  public:
    explicit UserTemporaryFolder(const std::string& folder) : saved_(TempFolder()) { Set(folder); }
    ~UserTemporaryFolder() { Set(saved_); }
    UserTemporaryFolder(const UserTemporaryFolder&) = delete;
    UserTemporaryFolder& operator=(const UserTemporaryFolder&) = delete;

  private:
    static void Set(const std::string& folder) {
        SetEnvironmentVariableA("TEMP", folder.c_str());
        SetEnvironmentVariableA("TMP", folder.c_str());
    }
    std::string saved_;
};

// A Unix program of the user's that waits, until the object goes, for `trigger` to appear and
// then re-points the link `link` to `elsewhere`. It answers through files in `control`.
class Repointer {
  public:
    Repointer(const std::string& control, const std::string& trigger, const std::string& link,
              const std::string& elsewhere)
        : stop_(control + "stop"), fired_(control + "fired") {
        unixshell::Start("while [ ! -e '" + UnixPath(stop_) + "' ]; do if [ -e '" + UnixPath(trigger) +
                         "' ]; then ln -sfn '" + UnixPath(elsewhere) + "' '" + UnixPath(link) +
                         "' && touch '" + UnixPath(fired_) + "'; exit; fi; sleep 0.005; done");
    }
    ~Repointer() { WriteBytes(stop_, ""); }
    Repointer(const Repointer&) = delete;
    Repointer& operator=(const Repointer&) = delete;

    bool Fired() const { return FileExists(fired_); }

  private:
    std::string stop_, fired_;
};

TEST_F(InstallRun, LibrariesPlantedInTheUsersTemporaryFolderBeforeTheStartAreNotPlacedOrRegistered) {
    const std::string library = MarkingLibrary();
    ASSERT_FALSE(library.empty());
    const std::string extraction = UserCabinetFolder() + "extract\\";
    CreateFolders(extraction);
    WriteBytes(extraction + "Planted.dll", library);
    WriteBytes(UserCabinetFolder() + "Planted.ocx", library);

    InstallWithDefaults();

    ExpectLibrariesPlaced();
    ExpectInstalledIn(DefaultFolder(), "en", "0");
    ExpectNotPlacedOrRegistered("Planted.dll");
    ExpectNotPlacedOrRegistered("Planted.ocx");
    EXPECT_EQ(ReadBytes(extraction + "Planted.dll"), library) << "left where it was planted";
}

// TEMP is C:\qv-flip, a link to C:\qv-real; the moment a cabinet lies where the program once
// extracted it, another program re-points C:\qv-flip to a folder that holds its own library.
TEST_F(InstallRun, ATemporaryFolderRepointedWhileTheProgramRunsLeadsNothingIntoTheSystemFolder) {
    const std::string real = "C:\\qv-real", flip = "C:\\qv-flip", other = "C:\\qv-other";
    const std::string control = "C:\\qv-repointer\\";
    for (const std::string& folder : {real + "\\", other + "\\QTV\\extract\\", control})
        CreateFolders(folder);
    WriteBytes(other + "\\QTV\\extract\\Planted.dll", MarkingLibrary());
    ASSERT_TRUE(MakeLink(LinkKind::Unix, flip, real));
    {
        const Repointer repointer(control, real + "\\QTV\\extract\\101.cab", flip, other);
        const UserTemporaryFolder temp(flip + "\\");

        InstallWithDefaults();

        EXPECT_FALSE(repointer.Fired()) << "a cabinet lay in the user's temporary folder";
    }
    ExpectLibrariesPlaced();
    ExpectNotPlacedOrRegistered("Planted.dll");
    EXPECT_FALSE(FolderExists(real + "\\QTV")) << "the program worked in the user's temporary folder";
}

// %TEMP%\QTV is a link to a folder of the system's that holds an extract\ folder of its own.
TEST_F(InstallRun, ALinkInTheUsersTemporaryFolderLeadsNoRemovalIntoASystemFolder) {
    const std::string system = SpecialFolder(CSIDL_WINDOWS) + "qv-system-data\\";
    CreateFolders(system + "extract\\");
    WriteBytes(system + "extract\\kept.dat", "the system's own");
    WriteBytes(system + "101.cab", "the system's own");
    ASSERT_TRUE(MakeLink(LinkKind::Unix, UserCabinetFolder().substr(0, UserCabinetFolder().size() - 1),
                         system.substr(0, system.size() - 1)));

    InstallWithDefaults();

    ExpectLibrariesPlaced();
    ExpectInstalledIn(DefaultFolder(), "en", "0");
    EXPECT_EQ(ReadBytes(system + "extract\\kept.dat"), "the system's own");
    EXPECT_EQ(ReadBytes(system + "101.cab"), "the system's own");
}

} // namespace
