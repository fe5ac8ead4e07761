// Runs in a throw-away Wine prefix, in a program whose resources make the start fail:
// no language tables, a description with an empty line, and as MSCOMCTL.OCX a library
// that regsvr32 cannot register. It may also take the registration program away.
#include "platform/FileSystem.h"
#include "TestSupport.h"
#include "modLanguage.h"
#include "modResources.h"
#include "modSystem.h"
#include "subMain.h"

#include <gtest/gtest.h>

namespace {

class StartupFailuresTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
    BoxRecorder recorder;
};

TEST_F(StartupFailuresTest, MissingLanguageTableIsReported) {
    EXPECT_FALSE(modLanguage::InitLanguage());
    EXPECT_EQ(modDeclarate::LanguageCode, "EN"); // run with an English system language
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text.rfind("Could not load language resource: EN\r\n[1813] ", 0), 0u)
        << recorder.boxes()[0].text;
}

TEST_F(StartupFailuresTest, BrokenDescriptionFailsSilentlyKeepingTheLinesBeforeIt) {
    modDeclarate::LanguageCode = "EN";
    modDeclarate::AppTitle = "before";
    EXPECT_FALSE(modResources::LoadConfiguration());
    EXPECT_EQ(modDeclarate::SetupConfig.AppName, "Kept");
    EXPECT_EQ(modDeclarate::SetupConfig.Titles[1], "Also kept");
    EXPECT_EQ(modDeclarate::SetupConfig.ProductName, "");
    EXPECT_EQ(modDeclarate::AppTitle, "before");
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(StartupFailuresTest, AFailedRegistrationEndsTheInstallationOfTheControls) {
    const std::string system = modSystem::SystemDirectory();

    EXPECT_FALSE(subMain::InstallControls());

    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text, "Could not register library : " + system + "MSCOMCTL.OCX\r\n[4] ");
    EXPECT_EQ(recorder.boxes()[0].title, "Error");
    EXPECT_TRUE(fso::FileExists(system + "MSCOMCTL.OCX"));  // written, then refused
    EXPECT_FALSE(fso::FileExists(system + "VARIZARO.ZID")); // not attempted
}

TEST_F(StartupFailuresTest, MissingRegistrationProgramIsReportedByEachStartOnly) {
    const std::string regsvr = modSystem::SystemDirectory() + "regsvr32.exe";
    const std::string aside = modSystem::SystemDirectory() + "regsvr32.aside";
    TempFolder temp;
    const std::string library = temp / "some control.ocx";
    WriteBytes(library, "any bytes");
    ASSERT_TRUE(MoveFileA(regsvr.c_str(), aside.c_str()));

    bool registered = modSystem::RegisterLibrary(library);
    MoveFileA(aside.c_str(), regsvr.c_str());

    EXPECT_TRUE(registered);
    const std::string command = "\"" + regsvr + "\" \"" + library + "\"";
    ASSERT_EQ(recorder.boxes().size(), 2u);
    EXPECT_EQ(recorder.boxes()[0].text.rfind("Error in ShellWait() invoke: " + command + " /U /S\r\n[", 0), 0u)
        << recorder.boxes()[0].text;
    EXPECT_EQ(recorder.boxes()[1].text.rfind("Error in ShellWait() invoke: " + command + " /S\r\n[", 0), 0u)
        << recorder.boxes()[1].text;
}

} // namespace
