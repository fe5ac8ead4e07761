#include "SetupError.h"
#include "TestSupport.h"
#include "modResources.h"

#include <gtest/gtest.h>

namespace {

class ConfigurationTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
    BoxRecorder recorder;
};

TEST_F(ConfigurationTest, ShippedDescriptionLoadsWithTheTitleOfTheDetectedLanguage) {
    modDeclarate::LanguageCode = "ES";
    ASSERT_TRUE(modResources::LoadConfiguration());
    const SetupConfigRecord& config = modDeclarate::SetupConfig;
    EXPECT_EQ(modDeclarate::AppTitle, "Control de presencia Horvane Lite EU");
    EXPECT_EQ(config.AppName, "Horvane Lite EU");
    EXPECT_EQ(config.Titles[5], "Contr\xF3le de pr\xE9sence Horvane Lite EU");
    EXPECT_EQ(config.Titles[9], "");
    EXPECT_LT(config.VersionCab2, config.VersionCab1);
    EXPECT_LT(config.VersionCab1, config.VersionCab3);
    ASSERT_EQ(config.ShortcutPrograms.size(), 3u);
    EXPECT_EQ(config.ShortcutPrograms[1], (KeyValue{"HorvaneLite.exe", "Horvane Lite EU"}));
    EXPECT_EQ(config.ShortcutDesktop.size(), 2u);
    EXPECT_EQ(config.ShortcutQuickLaunch.size(), 2u);
    EXPECT_EQ(config.Services, std::vector<KeyValue>{KeyValue{}});
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(ConfigurationTest, CroatianHasNoTitleAndUnknownCodesTakeEnglish) {
    modDeclarate::LanguageCode = "HR";
    ASSERT_TRUE(modResources::LoadConfiguration());
    EXPECT_EQ(modDeclarate::AppTitle, "");
    modDeclarate::LanguageCode = "";
    ASSERT_TRUE(modResources::LoadConfiguration());
    EXPECT_EQ(modDeclarate::AppTitle, "Attendance control Horvane Lite EU");
}

} // namespace

namespace {

TEST(ReadResource, MissingNameOrTypeCarriesThePlatformsError) {
    const std::tuple<const char*, const char*, int32_t> cases[] = {
        {"ARCHIVOS", "NOSUCHNAME", ERROR_RESOURCE_NAME_NOT_FOUND},
        {"NOSUCHTYPE", "CONFIGURACION", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"ARCHIVOS", "", ERROR_RESOURCE_NAME_NOT_FOUND},
    };
    for (const auto& [type, name, number] : cases) {
        try {
            modResources::ReadResource(type, name);
            ADD_FAILURE() << type << "/" << name << " was found";
        } catch (const SetupError& e) {
            EXPECT_EQ(e.Number(), number) << type << "/" << name;
            EXPECT_NE(e.Description(), "") << type << "/" << name;
        }
    }
}

} // namespace
