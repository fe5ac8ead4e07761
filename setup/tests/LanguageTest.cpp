#include "AnsiText.h"
#include "SetupError.h"
#include "TestSupport.h"
#include "modLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace modLanguage;

namespace {

const char* const kCodes[] = {"EN", "ES", "PT", "IT", "FR", "ES-MX", "CA", "NL", "HR"};

std::vector<std::string> KeysOf(const std::vector<KeyValue>& table) {
    std::vector<std::string> keys;
    for (const KeyValue& entry : table)
        keys.push_back(entry.Key);
    return keys;
}

class LanguageTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
    BoxRecorder recorder;
};

TEST_F(LanguageTest, EveryTableLoadsWithTheKeysOfEnglish) {
    std::string en = "en";
    ASSERT_TRUE(LoadLanguage(en));
    EXPECT_EQ(en, "EN");
    std::vector<std::string> englishKeys = KeysOf(modDeclarate::LanguageTable);
    EXPECT_EQ(modDeclarate::LanguageTable.back(), KeyValue{});
    for (const char* code : kCodes) {
        std::string c = code;
        ASSERT_TRUE(LoadLanguage(c)) << code;
        EXPECT_EQ(KeysOf(modDeclarate::LanguageTable), englishKeys) << code;
        EXPECT_EQ(GetText("tooltip_previus"), GetText("tooltip_next")) << code;
        EXPECT_NE(GetText("error_privileges"), "") << code;
    }
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(LanguageTest, LowerCaseCodeIsUpperCasedInTheCallersVariable) {
    std::string code = "es-mx";
    EXPECT_TRUE(LoadLanguage(code));
    EXPECT_EQ(code, "ES-MX");
}

TEST_F(LanguageTest, MissingTableIsReportedAndKeepsThePreviousTable) {
    std::string en = "EN";
    ASSERT_TRUE(LoadLanguage(en));
    std::vector<KeyValue> before = modDeclarate::LanguageTable;

    for (std::string code : {"", "xx"}) {
        EXPECT_FALSE(LoadLanguage(code));
        EXPECT_EQ(modDeclarate::LanguageTable, before);
    }
    ASSERT_EQ(recorder.boxes().size(), 2u);
    EXPECT_EQ(recorder.boxes()[0].text.rfind("Could not load language resource: \r\n[", 0), 0u)
        << recorder.boxes()[0].text;
    EXPECT_EQ(recorder.boxes()[1].text.rfind("Could not load language resource: XX\r\n[1814] ", 0), 0u)
        << recorder.boxes()[1].text;
    EXPECT_EQ(recorder.boxes()[1].title, "Error");
}

TEST_F(LanguageTest, BrokenTableKeepsTheLinesBeforeTheBadOne) {
    std::string code = "broken";
    EXPECT_FALSE(LoadLanguage(code));
    EXPECT_EQ(modDeclarate::LanguageTable, (std::vector<KeyValue>{{"good_key", "kept"}, {}}));
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text.rfind("Could not load language resource: BROKEN\r\n[13] ", 0), 0u)
        << recorder.boxes()[0].text;
}

TEST_F(LanguageTest, GetTextFillsPlaceholdersOnceAndMatchesKeysExactly) {
    modDeclarate::SetupConfig.AppName = "Horvane Lite EU";
    modDeclarate::LanguageTable = {{"section_7", "[name] has been installed."},
                                   {"two", "a[line]b [name][name]"},
                                   {"dup", "first"},
                                   {"dup", "second"},
                                   {"Dup", "other case"},
                                   {}};
    EXPECT_EQ(GetText("section_7"), "Horvane Lite EU has been installed.");
    EXPECT_EQ(GetText("two"), "a\r\nb Horvane Lite EUHorvane Lite EU");
    EXPECT_EQ(GetText("dup"), "first");
    EXPECT_EQ(GetText("Dup"), "other case");
    EXPECT_EQ(GetText("DUP"), "");
    EXPECT_EQ(GetText("missing"), "");

    // The filled text is stored back: a later name does not reach it.
    modDeclarate::SetupConfig.AppName = "Other";
    EXPECT_EQ(GetText("section_7"), "Horvane Lite EU has been installed.");
}

TEST_F(LanguageTest, TextFetchedBeforeTheDescriptionKeepsAnEmptyName) {
    modDeclarate::LanguageTable = {{"run_application", "Run [name]"}, {}};
    EXPECT_EQ(GetText("run_application"), "Run ");
    modDeclarate::SetupConfig.AppName = "Later";
    EXPECT_EQ(GetText("run_application"), "Run ");
}

TEST_F(LanguageTest, EnglishTableTextsAsShipped) {
    std::string en = "EN";
    ASSERT_TRUE(LoadLanguage(en));
    modDeclarate::SetupConfig.AppName = "Horvane Lite EU";
    EXPECT_EQ(GetText("section_8"), "This installation was interrupted before Horvane Lite EU was fully "
                                    "installed.\r\nTo complete the setup, you can rerun this installation.");
    EXPECT_EQ(GetText("tooltip_previus"), "Click 'Next' to continue.");
    EXPECT_EQ(GetText("button_acept"), "Acept");
}

TEST(LanguageNames, WholeNamesMapToCodesAndTheRestToEnglish) {
    const std::pair<const char*, const char*> cases[] = {
        {"English", "en"},    {"ENG", "en"},
        {"Spanish", "es"},    {"spa", "es"},
        {"Italian", "it"},    {"Portuguese", "pt"},
        {"French", "fr"},     {"Mexican", "es-mx"},
        {"Catalonian", "ca"}, {"Catalan", "en"},
        {"Dutch", "nl"},      {"Croatian", "hr"},
        {"German", "en"},     {"Spanish (Spain)", "en"},
        {"Span", "en"},       {"", "en"},
    };
    for (const auto& [name, code] : cases) {
        std::string variable = name;
        EXPECT_EQ(LanguageNameToCode(variable), code) << name;
        EXPECT_EQ(variable, ansi::LCase(name)) << name;
    }
}

TEST(LanguageNumbers, IndexAndCodeConvertBothWays) {
    for (int16_t index = 1; index <= 9; ++index) {
        std::string code = LanguageIndexToCode(index);
        EXPECT_EQ(code, kCodes[index - 1]);
        EXPECT_EQ(LanguageCodeToIndex(code), index);
    }
    for (int16_t other : {0, -1, 10, 20})
        EXPECT_EQ(LanguageIndexToCode(other), "EN") << other;

    std::string lower = "es-mx";
    EXPECT_EQ(LanguageCodeToIndex(lower), 6);
    EXPECT_EQ(lower, "ES-MX");
    for (std::string other : {"", "xx", "DE", "ES-"})
        EXPECT_EQ(LanguageCodeToIndex(other), 1) << other;
}

TEST_F(LanguageTest, SetLanguageTakesTheTitleAndTableButKeepsTheDetectedCode) {
    modDeclarate::LanguageCode = "EN";
    modDeclarate::SetupConfig.Titles[2] = "Titulo";
    ASSERT_TRUE(SetLanguage(2));
    EXPECT_EQ(modDeclarate::AppTitle, "Titulo");
    EXPECT_EQ(GetText("button_next"), "Siguiente");
    EXPECT_EQ(modDeclarate::LanguageCode, "EN");

    ASSERT_TRUE(SetLanguage(0)); // no language 0: English, empty title
    EXPECT_EQ(modDeclarate::AppTitle, "");
    EXPECT_EQ(GetText("button_next"), "Next");
}

TEST_F(LanguageTest, SetLanguageOutsideTheTitlesIsARunTimeError) {
    for (int16_t index : {-1, 21, 32767})
        EXPECT_THROW(SetLanguage(index), SetupError) << index;
}

// Run once per system language (LC_ALL) with the expected code in QV_EXPECT_LANGUAGE.
TEST(SystemLanguage, DetectedLanguageSelectsItsTable) {
    const char* expected = std::getenv("QV_EXPECT_LANGUAGE");
    if (!expected) GTEST_SKIP() << "runs with a chosen system language";
    ResetProgramState();
    BoxRecorder recorder;
    EXPECT_EQ(GetSystemLanguage(), expected);
    EXPECT_TRUE(InitLanguage());
    std::string upper = expected;
    for (char& c : upper)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(modDeclarate::LanguageCode, upper);
    EXPECT_TRUE(recorder.boxes().empty());
}

} // namespace
