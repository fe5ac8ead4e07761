// Runs in a throw-away Wine prefix whose program carries, as MSCOMCTL.OCX, a library
// that regsvr32 cannot register.
#include "FileSystem.h"
#include "TestSupport.h"
#include "modLanguage.h"
#include "modSystem.h"
#include "subMain.h"

#include <gtest/gtest.h>

namespace {

TEST(InstallControls, AFailedRegistrationEndsTheInstallationOfTheControls) {
    ResetProgramState();
    BoxRecorder recorder;
    const std::string system = modSystem::SystemDirectory();

    EXPECT_FALSE(subMain::InstallControls());

    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text, "Could not register library : " + system + "MSCOMCTL.OCX\r\n[4] ");
    EXPECT_EQ(recorder.boxes()[0].title, "Error");
    EXPECT_TRUE(fso::FileExists(system + "MSCOMCTL.OCX"));  // written, then refused
    EXPECT_FALSE(fso::FileExists(system + "VARIZARO.ZID")); // not attempted
}

} // namespace
