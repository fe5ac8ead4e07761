// The start-up chain of the real program: each way it ends, with the box it shows and nothing
// after it, and the order of its steps. Each test runs in a machine (Wine prefix) of its own.
#include "support/InstallerDriver.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace e2e;

namespace {

const char kFrameworkText[] = "You need Microsoft Framework .NET 3.5 installed to run this application.";

// Answers the one box the run shows and expects the program to end with 0 and no wizard.
void ExpectOneBoxThenEnd(Installer& run, const std::string& text, const std::string& title) {
    const ShownBox box = run.WaitForMessageBox();
    ASSERT_TRUE(box) << "no message box";
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.title, title);
    EXPECT_EQ(run.VisibleWindowWith("frmSeccion(0)"), nullptr) << "a wizard beside the box";
    Answer(box);
    EXPECT_EQ(run.WaitForExit(), 0u);
    EXPECT_EQ(run.VisibleWindowWith("frmSeccion(0)"), nullptr);
}

// The text in the language of the run (LC_ALL): German has no table of its own, so English.
std::string FrameworkText() {
    const char* expected = std::getenv("QV_EXPECT_LANGUAGE");
    if (expected && std::string(expected) == "es")
        return "Necesita tener instalado Microsoft Framework .NET 3.5 para ejecutar esta aplicaci\xF3n.";
    return kFrameworkText;
}

TEST(StartupChain, WithoutTheFrameworkKeyItsBoxInTheSystemLanguageEndsTheProgramBeforeTheControls) {
    {
        Installer run;
        ExpectOneBoxThenEnd(run, FrameworkText(), "");
    }
    EXPECT_FALSE(FileExists(SystemFolder() + "MSCOMCTL.OCX")) << "the controls come after the checks";
    EXPECT_EQ(ControlMarks("MSCOMCTL.OCX"), "");
}

TEST(StartupChain, OnWindows98OnlyThePlatformBoxShowsThoughTheFrameworkIsMissingToo) {
    RegSetText(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\installer-horvanelite.exe", "Version", "win98");
    Installer run;
    ExpectOneBoxThenEnd(run, "This application does not support Windows95/98/Millenium.", "");
}

TEST(StartupChain, ABrokenLanguageTableIsReportedAndEndsTheProgramBeforeAnyCheck) {
    Installer run(ExeWithResource(InstallerPath(), "LANGUAGES", "EN", "a line without equals\r\n"));
    const ShownBox box = run.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.text.substr(0, box.text.find('\r')), "Could not load language resource: EN");
    EXPECT_EQ(box.title, "Error");
    Answer(box);
    EXPECT_EQ(run.WaitForExit(), 0u); // no framework box follows, though the key is missing
}

TEST(StartupChain, ABrokenDescriptionEndsTheProgramSilentlyAfterTheControls) {
    CreateFrameworkKey();
    Installer run(ExeWithResource(InstallerPath(), "ARCHIVOS", "CONFIGURACION", "no equals sign\r\n"));
    EXPECT_EQ(run.WaitForExit(), 0u);
    EXPECT_FALSE(run.WaitForMessageBox(0));
    EXPECT_EQ(ControlMarks("MSCOMCTL.OCX"), "UR");
    EXPECT_EQ(ControlMarks("VARIZARO.ZID"), "UR");
}

TEST(StartupChain, ARefusedRegistrationIsReportedAndTheSecondControlIsNotTried) {
    CreateFrameworkKey();
    const std::string notRegistrable = ReadBytes(BuildFile("tests\\e2e\\notregistrable.dll"));
    ASSERT_FALSE(notRegistrable.empty());
    Installer run(ExeWithResource(InstallerPath(), "DLLS", "MSCOMCTL.OCX", notRegistrable));
    const ShownBox box = run.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box.text.substr(0, box.text.find('\r')), "Could not register library : " + SystemFolder() + "MSCOMCTL.OCX");
    EXPECT_EQ(box.title, "Error");
    Answer(box);
    EXPECT_EQ(run.WaitForExit(), 0u);
    EXPECT_FALSE(FileExists(SystemFolder() + "VARIZARO.ZID"));
    EXPECT_EQ(ControlMarks("VARIZARO.ZID"), "");
}

TEST(StartupChain, ALockedControlFileIsSkippedTheOtherRegisteredAndTheWizardShown) {
    CreateFrameworkKey();
    const std::string locked = SystemFolder() + "MSCOMCTL.OCX";
    WriteBytes(locked, "in use");
    HANDLE hold = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    Installer run;
    HWND wizard = run.WaitForWizard();
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(ControlMarks("MSCOMCTL.OCX"), "");
    EXPECT_EQ(ControlMarks("VARIZARO.ZID"), "UR");
    CloseHandle(hold);
    EXPECT_EQ(ReadBytes(locked), "in use");
    ExitAndAnswer(run, wizard, true);
    ASSERT_TRUE(WaitForPage(wizard, 8));
    ClickButton(wizard, "cmdSalir");
    EXPECT_EQ(run.WaitForExit(), 0u);
}

} // namespace
