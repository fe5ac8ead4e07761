/*
 * Runs real programs through modSystem and checks what they leave behind: files written by
 * cmd.exe, and marks that the embedded control libraries put in the registry when regsvr32
 * unregisters or registers them. ShellWait is tested for waiting, for its working folder and for
 * the Path it hands on; RegisterLibrary and InstallControl are tested by the order of the marks
 * and the boxes reported. The marks live in the user's registry under the library's file name,
 * outside the temporary folder, so tests that expect them clear them before and after.
 */
#include "platform/FileSystem.h"
#include "TestSupport.h"
#include "platform/Win32Handles.h"
#include "modResources.h"
#include "modSystem.h"

#include <gtest/gtest.h>

namespace {

const char kMarks[] = "Software\\Quantavel\\ControlMarks";

// What the stand-in control libraries recorded for a file name: "U" and "R" in order.
std::string MarksOf(const std::string& fileName) {
    char data[256] = {};
    // One byte less than the buffer, which is zeroed, so the text always ends in a zero.
    DWORD size = sizeof data - 1;
    if (RegGetValueA(HKEY_CURRENT_USER, kMarks, fileName.c_str(), RRF_RT_REG_SZ, nullptr, data, &size) !=
        ERROR_SUCCESS)
        return "";
    return data;
}

void ClearMarks(const std::string& fileName) {
    UniqueRegKey key;
    // A missing key means there are no marks to clear, and a missing value is ignored just the
    // same.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kMarks, 0, KEY_SET_VALUE, key.out()) == ERROR_SUCCESS)
        RegDeleteValueA(key.get(), fileName.c_str());
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

class ProcessRoutinesTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
    BoxRecorder recorder;
    TempFolder temp;
};

TEST_F(ProcessRoutinesTest, ShellWaitReturnsOnceTheProgramHasEnded) {
    std::string out = temp / "done.txt";
    std::string command = Quoted(modSystem::SystemDirectory() + "cmd.exe") + " /c echo done> " + Quoted(out);
    EXPECT_TRUE(modSystem::ShellWait(command));
    EXPECT_EQ(ReadBytes(out), "done\r\n");
    EXPECT_TRUE(recorder.boxes().empty());
}

// A variable of this process set to `value` while the object lives.
class VariableSet {
  public:
    // The old value is read in the initialiser list, before the body overwrites it. Only the
    // pointer to the name is kept, so the name must outlive the object, as a literal does.
    VariableSet(const char* name, const std::string& value) : name_(name), saved_(Variable(name)) {
        SetEnvironmentVariableA(name, value.c_str());
    }
    ~VariableSet() { SetEnvironmentVariableA(name_, saved_.c_str()); }
    VariableSet(const VariableSet&) = delete;
    VariableSet& operator=(const VariableSet&) = delete;

    static std::string Variable(const char* name) {
        char value[32768];
        const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
        // On success the call gives the length without the final zero; when the buffer is too
        // small it gives the size needed, which is not below the buffer's size. A missing variable
        // gives 0 and so an empty text.
        return n < sizeof value ? std::string(value, n) : "";
    }

  private:
    const char* name_;
    std::string saved_;
};

// The machine's Path as stored, expanded with this process's variables, which the test has
// not changed yet.
std::string ExpandedMachinePath() {
    char stored[8192];
    DWORD size = sizeof stored;
    // RRF_NOEXPAND fetches the text as stored, with its variables still in it; expanding is left
    // to the separate call below.
    if (RegGetValueA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
                     "Path", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, stored,
                     &size) != ERROR_SUCCESS)
        return "";
    char expanded[8192];
    const DWORD n = ExpandEnvironmentStringsA(stored, expanded, sizeof expanded);
    // This count includes the final zero, so a result that exactly fills the buffer is still
    // whole; a larger one means it did not fit.
    return n > 0 && n <= sizeof expanded ? expanded : "";
}

// Cuts the last character whatever it is, so the folder must end in a backslash:
// `C:\Windows\System32\` becomes `C:\Windows\System32`, the form in which `cd` prints it.
std::string WithoutFinalBackslash(const std::string& folder) {
    return folder.substr(0, folder.size() - 1);
}

TEST_F(ProcessRoutinesTest, ShellWaitRunsTheProgramInTheSystemFolderWithTheMachinesPath) {
    const std::string machinePath = ExpandedMachinePath();
    // Also stops the test when the machine's Path could not be read, since nothing is found in an
    // empty text.
    ASSERT_NE(machinePath.find(WithoutFinalBackslash(modSystem::SystemDirectory())), std::string::npos)
        << machinePath;
    const std::string folder = temp / "";
    // What a user may set: a folder of theirs first in PATH, and another Windows folder.
    const VariableSet path("PATH", folder + ";" + VariableSet::Variable("PATH"));
    // Set only after the machine's Path has been expanded: a `%SystemRoot%` in it would otherwise
    // turn into this folder, and the expected text would be wrong.
    const VariableSet root("SystemRoot", folder + "Windows");
    char started[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, started), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str())); // as the program is started from a downloads folder
    std::string out = temp / "seen.txt";
    // The program reports on itself: `cd` writes its working folder as the first line, and `path`
    // appends the PATH it was given as the second.
    std::string command = Quoted(modSystem::SystemDirectory() + "cmd.exe") + " /c cd> " + Quoted(out) +
                          "& path>> " + Quoted(out);
    EXPECT_TRUE(modSystem::ShellWait(command));
    // Restored before the temporary folder is removed, because Windows does not delete a folder
    // that is a process's current one.
    SetCurrentDirectoryA(started);
    const std::string seen = ReadBytes(out);
    EXPECT_EQ(seen, WithoutFinalBackslash(modSystem::SystemDirectory()) + "\r\nPATH=" + machinePath + "\r\n");
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(ProcessRoutinesTest, ShellWaitOfAMissingProgramReportsTheWholeCommandLine) {
    std::string command = Quoted(temp / "nothing.exe") + " /x";
    EXPECT_FALSE(modSystem::ShellWait(command));
    ASSERT_EQ(recorder.boxes().size(), 1u);
    // The 2 is the system's code for a file not found; the message after it is left out of the
    // comparison.
    EXPECT_EQ(recorder.boxes()[0].text.rfind("Error in ShellWait() invoke: " + command + "\r\n[2] ", 0), 0u)
        << recorder.boxes()[0].text;
}

TEST_F(ProcessRoutinesTest, RegisterLibraryUnregistersThenRegisters) {
    // The process number keeps the marks of two test runs at the same time apart, since marks are
    // stored by file name.
    std::string name = "qvmark-" + std::to_string(GetCurrentProcessId()) + ".ocx";
    ClearMarks(name);
    // A folder with blanks: the library's path reaches regsvr32 whole, in its quotes.
    std::string folder = temp / "Program Files (x86) copy";
    fso::CreateFolder(folder);
    std::string library = folder + "\\" + name;
    ASSERT_TRUE(modResources::SaveResource("MSCOMCTL.OCX", "DLLS", library));
    EXPECT_TRUE(modSystem::RegisterLibrary(library));
    // U before R: the library was unregistered first and registered afterwards, once each.
    EXPECT_EQ(MarksOf(name), "UR");
    ClearMarks(name);
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(ProcessRoutinesTest, RegisterLibraryReportsALibraryThatRefusesRegistration) {
    // A library without a registration entry point: regsvr32 ends with code 4.
    std::string library = temp / "plain.dll";
    CopyTestFile(FixturePath("version6.dll"), library);
    EXPECT_FALSE(modSystem::RegisterLibrary(library));
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text, "Could not register library : " + library + "\r\n[4] ");
}

TEST_F(ProcessRoutinesTest, RegisterLibraryOfAMissingFileRunsNothing) {
    // A library that is not there counts as success; the missing marks and boxes show that it was
    // passed over.
    EXPECT_TRUE(modSystem::RegisterLibrary(temp / "absent.ocx"));
    EXPECT_EQ(MarksOf("absent.ocx"), "");
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(ProcessRoutinesTest, InstallControlLeavesALockedTargetAlone) {
    std::string target = modSystem::SystemDirectory() + "LOCKED.OCX";
    ClearMarks("LOCKED.OCX");
    WriteBytes(target, "held by a running program");
    {
        // Others may still read the file, but writing or deleting it fails while this handle is
        // open.
        UniqueHandle lock(
            CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(lock);
        // A target in use is no failure: the result is true, the old file stays, and neither
        // registration nor a box follows.
        EXPECT_TRUE(modSystem::InstallControl("LOCKED.OCX"));
    }
    EXPECT_EQ(ReadBytes(target), "held by a running program");
    EXPECT_EQ(MarksOf("LOCKED.OCX"), "");
    EXPECT_TRUE(recorder.boxes().empty());

    // Once free, it is replaced by the embedded file and registered.
    EXPECT_TRUE(modSystem::InstallControl("LOCKED.OCX"));
    EXPECT_NE(ReadBytes(target), "held by a running program");
    EXPECT_EQ(MarksOf("LOCKED.OCX"), "UR");
    ClearMarks("LOCKED.OCX");
    // The target lies in the system folder, which the temporary folder's clean-up does not reach.
    fso::DeleteFile(target, true);
}

TEST_F(ProcessRoutinesTest, InstallControlWithoutItsResourceReportsAndGoesOn) {
    std::string target = modSystem::SystemDirectory() + "NOTEMBEDDED.OCX";
    // The result is true here as well, so the box is the only sign that the control was not
    // installed.
    EXPECT_TRUE(modSystem::InstallControl("NOTEMBEDDED.OCX"));
    EXPECT_FALSE(fso::FileExists(target));
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text.rfind("Could not save resource file: " + target + "\r\n[", 0), 0u);
}

} // namespace
