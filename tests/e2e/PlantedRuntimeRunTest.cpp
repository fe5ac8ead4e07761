// A library that the setup program registers may import one that is not on the machine yet: a
// library of cabinet 101 that uses one of cabinet 102, which is placed later, or a control file
// that uses another library. regsvr32 then looks for it along the search order, which starts
// in its current folder and ends in the folders of PATH. Another program of the user plants a
// library of that name in the folder the setup program is started from, or in a folder that
// it added to the user's PATH: regsvr32, run by the elevated program, loads neither.
#include "support/InstallRun.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

using namespace e2e;

namespace {

enum class Planted { BesideTheProgram, InTheUsersPath };
enum class Registered { AtTheStart, InTheInstallation };

struct Case {
    const char* name;
    Planted planted;
    Registered registered;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

constexpr Case kCases[] = {
    {"BesideTheProgramAtTheStart", Planted::BesideTheProgram, Registered::AtTheStart},
    {"BesideTheProgramInTheInstallation", Planted::BesideTheProgram, Registered::InTheInstallation},
    {"InTheUsersPathAtTheStart", Planted::InTheUsersPath, Registered::AtTheStart},
    {"InTheUsersPathInTheInstallation", Planted::InTheUsersPath, Registered::InTheInstallation},
};

// `folder` put first in the user's PATH: in the user's environment settings (of this test's own
// machine) and, while the object lives, in the environment of this process, which the program
// it starts inherits.
class UserPathWith {
  public:
    explicit UserPathWith(const std::string& folder) : saved_(Variable("PATH")) {
        RegSetText(HKEY_CURRENT_USER, "Environment", "PATH", folder);
        SetEnvironmentVariableA("PATH", (folder + ";" + saved_).c_str());
    }
    ~UserPathWith() { SetEnvironmentVariableA("PATH", saved_.c_str()); }
    UserPathWith(const UserPathWith&) = delete;
    UserPathWith& operator=(const UserPathWith&) = delete;

  private:
    static std::string Variable(const char* name) {
        char value[32768];
        const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
        return n < sizeof value ? std::string(value, n) : "";
    }
    std::string saved_;
};

class PlantedRuntimeRun : public InstallRun, public ::testing::WithParamInterface<Case> {
  protected:
    // The program with a library that imports QvRuntime.dll where the case registers it: as
    // cabinet 101, or as the first control file of the start-up chain.
    static std::string Program(Registered registered) {
        if (registered == Registered::InTheInstallation)
            return ExeWithResource(InstallerPath(), "ARCHIVOS", "LIBRERIAS_QV",
                                   ReadBytes(BuildFile("tests\\e2e\\importing\\101.cab")));
        return ExeWithResource(InstallerPath(), "DLLS", "MSCOMCTL.OCX",
                               ReadBytes(BuildFile("tests\\e2e\\importing\\QvLink.dll")));
    }

    // The start-up chain registers the control file, which cannot be loaded without the
    // library it imports: the registration fails and ends the program.
    static void RunToTheFailedRegistration(const std::string& exe) {
        Installer run(exe);
        const ShownBox box = run.WaitForMessageBox();
        ASSERT_TRUE(box) << "no message box";
        EXPECT_EQ(box.text.substr(0, box.text.find('\r')),
                  "Could not register library : " + SystemFolder() + "MSCOMCTL.OCX");
        Answer(box);
        EXPECT_EQ(run.WaitForExit(), 0u);
    }
};

TEST_P(PlantedRuntimeRun, TheRegistrationLoadsNoLibraryFromTheProgramsFolderOrTheUsersPath) {
    const Case& c = GetParam();
    const std::string exe = Program(c.registered);
    const std::string runtime = ReadBytes(BuildFile("tests\\e2e\\importing\\planted\\QvRuntime.dll"));
    ASSERT_FALSE(runtime.empty());
    const std::string folder = c.planted == Planted::BesideTheProgram
                                   ? exe.substr(0, exe.find_last_of('\\') + 1)
                                   : TempFolder() + "UserTools\\";
    CreateFolders(folder);
    WriteBytes(folder + "QvRuntime.dll", runtime);
    {
        std::optional<UserPathWith> path;
        if (c.planted == Planted::InTheUsersPath) path.emplace(folder);
        if (c.registered == Registered::AtTheStart) {
            RunToTheFailedRegistration(exe);
        } else {
            InstallWithDefaults(false, exe);
            EXPECT_TRUE(FileExists(SystemFolder() + "QvLink.dll"));
            ExpectInstalledIn(DefaultFolder(), "en", "0");
        }
    }
    EXPECT_FALSE(FileExists(folder + "QvRuntime.dll.loaded")) << "regsvr32 loaded the planted library";
}

INSTANTIATE_TEST_SUITE_P(Planted, PlantedRuntimeRun, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
