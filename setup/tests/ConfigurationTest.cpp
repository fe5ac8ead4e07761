#include "platform/SetupError.h"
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

TEST_F(ConfigurationTest, ShippedDescriptionHoldsEveryValue) {
    modDeclarate::LanguageCode = "EN";
    ASSERT_TRUE(modResources::LoadConfiguration());
    const SetupConfigRecord& config = modDeclarate::SetupConfig;
    const char* const titles[] = {
        "",
        "Attendance control Horvane Lite EU",
        "Control de presencia Horvane Lite EU",
        "Gest\xE3o de assiduidade Horvane Lite EU",
        "Controllo di presenza Horvane Lite EU",
        "Contr\xF3le de pr\xE9sence Horvane Lite EU",
        "Control de asistencia Horvane Lite EU",
        "Control de pres\xE9ncia Horvane Pro EU",
        "Toegangscontrole Horvane Pro EU",
        "",
    };
    for (size_t i = 0; i < config.Titles.size(); ++i)
        EXPECT_EQ(config.Titles[i], i < std::size(titles) ? titles[i] : "") << "title " << i;
    EXPECT_EQ(modDeclarate::AppTitle, "Attendance control Horvane Lite EU");
    EXPECT_EQ(config.AppName, "Horvane Lite EU");
    EXPECT_EQ(config.ProductName, "Custovel .NET");
    EXPECT_EQ(config.Executable, "HorvaneLite.exe");
    EXPECT_EQ(config.NameCab1, "librerias_qv.cab");
    EXPECT_EQ(config.NameCab2, "librerias.cab");
    EXPECT_EQ(config.NameCab3, "horvanelite.cab");
    EXPECT_EQ(config.AppVersion, "1.6");
    EXPECT_EQ(config.VersionCab1, 20160524134210.0);
    EXPECT_EQ(config.VersionCab2, 20111102091737.0);
    EXPECT_EQ(config.VersionCab3, 20161014180021.0);
    const KeyValue lite{"HorvaneLite.exe", "Horvane Lite EU"};
    ASSERT_EQ(config.ShortcutPrograms.size(), 3u);
    EXPECT_EQ(config.ShortcutPrograms[1], lite);
    EXPECT_EQ(config.ShortcutPrograms[2].Key, "HorvaneConfig.exe");
    EXPECT_NE(config.ShortcutPrograms[2].Value, "");
    EXPECT_EQ(config.ShortcutDesktop, (std::vector<KeyValue>{{}, lite}));
    EXPECT_EQ(config.ShortcutQuickLaunch, (std::vector<KeyValue>{{}, lite}));
    EXPECT_EQ(config.Services, std::vector<KeyValue>{KeyValue{}});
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
