// Libraries that another program of the user puts beside the setup program (a downloads
// folder, which any program may write) under the names of system libraries: from its start
// through the update step and the installation, the program loads none of them.
#include "support/InstallRun.h"
#include "support/Machine.h"

#include "TestServer.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

// Libraries that a run may load and that lie outside the platform's known-libraries list, so
// that Windows looks for them in the program's folder first unless the program says otherwise.
// Two such names cannot be proven under Wine and are left out: version.dll, which Wine's own
// user32 imports, so that Wine loads a planted one before any code of the program runs; and
// cryptnet.dll, which Wine's crypt32 loads by the search order the process started with, not
// by the one the program sets.
constexpr const char* kPlanted[] = {"bcrypt", "comctl32", "crypt32", "mpr",     "msimg32",
                                    "rsaenh", "urlmon",   "uxtheme", "wininet", "wintrust"};

// Wine looks for a library that its settings for a program name "native,builtin" by the
// platform's search order, the program's folder first, as Windows does for one outside its
// known-libraries list. (WINEDLLOVERRIDES says the same, but a program started under Wine
// takes it from the Unix environment, not from the environment its parent gives it.)
void PreferThePlantedIn(const std::string& exeName) {
    for (const char* name : kPlanted)
        RegSetText(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\" + exeName + "\\DllOverrides", name,
                   "native,builtin");
}

class PlantedLibraryRun : public InstallRun {
  protected:
    // The program copied into a folder of its own with a planted library under each name.
    void SetUp() override {
        InstallRun::SetUp();
        const std::string library = e2e::ReadBytes(BuildFile("tests\\e2e\\planted.dll"));
        ASSERT_FALSE(library.empty());
        CreateFolders(downloads);
        for (const char* name : kPlanted)
            e2e::WriteBytes(downloads + name + ".dll", library);
        ASSERT_TRUE(CopyFileA(TestSettingsInstallerPath().c_str(), program.c_str(), FALSE));
        PreferThePlantedIn("installer-horvanelite.exe");
    }

    const std::string downloads = e2e::TempFolder() + "Downloads\\";
    const std::string program = downloads + "installer-horvanelite.exe";
};

TEST_F(PlantedLibraryRun, NoLibraryBesideTheProgramIsLoadedThroughTheUpdateAndTheInstallation) {
    // The update servers offer a newer, signed 102.cab: the update step downloads and checks it.
    const std::string reply = "20160524134210" // only 102.cab is newer
                              "20301231235959"
                              "20161014180021";
    TestServer server(
        {{"/update1/serial/check_update.php?p=Custovel%20.NET", Answer::Body(reply)},
         {"/download1/downloads/cabs/librerias.cab", Answer::Body(TestCabinet("newer-publisher.cab"))}},
        QV_UPDATE_TEST_PORT);
    InstallWithDefaults(true, program);

    for (const char* name : kPlanted)
        EXPECT_FALSE(FileExists(downloads + name + ".dll.loaded")) << name << ".dll was loaded";
    // the update step downloaded and verified the newer cabinet, and the installation placed it
    EXPECT_TRUE(FileExists(SystemFolder() + "Update.txt"));
    EXPECT_TRUE(FileExists(SystemFolder() + "qelvanlink.dll"));
    EXPECT_TRUE(FileExists(DefaultFolder() + "HorvaneLite.exe"));
}

} // namespace
