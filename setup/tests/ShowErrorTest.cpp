#include "TestSupport.h"
#include "modDeclarate.h"

#include <gtest/gtest.h>

using modDeclarate::ShowError;

namespace {

struct ReportCase {
    const char* message;
    int32_t number;
    const char* description;
    const char* shown;
};

class ShowErrorTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
    BoxRecorder recorder;
};

TEST_F(ShowErrorTest, ShowsMessageAndBracketedNumberInAStopBoxTitledError) {
    const ReportCase cases[] = {
        {"Could not move file: C:\\x", 75, "Path/File access error",
         "Could not move file: C:\\x\r\n[75] Path/File access error"},
        {"M", -2147024891, "Access is denied.", "M\r\n[-2147024891] Access is denied."},
        {"M", 0, "", "M\r\n[0] "},
        {"", 2, "D", "\r\n[2] D"},
    };
    for (const ReportCase& c : cases)
        ShowError(c.message, c.number, c.description);

    ASSERT_EQ(recorder.boxes().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const RecordedBox& box = recorder.boxes()[i];
        EXPECT_EQ(box.text, cases[i].shown);
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK | MB_ICONSTOP));
        EXPECT_EQ(box.owner, nullptr);
    }
}

TEST_F(ShowErrorTest, SilentWhileSuppressedAndShownAgainAfterwards) {
    modDeclarate::SuppressErrors = true;
    ShowError("dropped", 5, "Access is denied.");
    EXPECT_TRUE(recorder.boxes().empty());

    modDeclarate::SuppressErrors = false;
    ShowError("shown", 5, "Access is denied.");
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text, "shown\r\n[5] Access is denied.");
}

} // namespace
