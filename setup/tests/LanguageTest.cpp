#include "platform/AnsiText.h"
#include "platform/SetupError.h"
#include "TestSupport.h"
#include "modLanguage.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The English texts word for word, as loaded: "[line]" already a line break, "[name]"
// still waiting for the product's name.
TEST_F(LanguageTest, EnglishTableHoldsEveryTextWordForWord) {
    const std::pair<const char*, const char*> texts[] = {
        {"error_old_windows", "This application does not support Windows95/98/Millenium."},
        {"error_framework", "You need Microsoft Framework .NET 3.5 installed to run this application."},
        {"error_privileges", "You need administrator privileges to run this application."},
        {"section_0", "Choose language for the installation:"},
        {"section_1", "This application will install [name] on your computer.\r\nIt's recommended that you close all other applications before continuing with the installation. This will allow to update any system related files without rebooting your system."},
        {"section_2", "The installer aplication will install [name] in the following folder. To install in a different folder, click 'Choose path' and select another folder."},
        {"section_6", "The application is installing and registering the required files of [name]."},
        {"section_7", "[name] has been installed on your computer."},
        {"section_8", "This installation was interrupted before [name] was fully installed.\r\nTo complete the setup, you can rerun this installation."},
        {"update_check", "Check for new versions"},
        {"update_search", "The installer is checking whether there is a more recent version of [name]."},
        {"update_noconnection", "It was impossible to connect with the server for checking the software version."},
        {"update_download", "The installer has found a more recent version of [name], the update files are being downloaded."},
        {"update_downloadfile", "Downloading files..."},
        {"update_download_complete", "Update files download complete."},
        {"update_nodownload", "The installer has detected that you already have the most recent version of [name], no update is needed."},
        {"install_library_copy", "Copying library"},
        {"install_library_register", "Registering library"},
        {"install_extract", "Copying programs files"},
        {"create_programs_link", "Add Programs shortcut"},
        {"create_desktop_link", "Add desktop shortcut"},
        {"create_quick_link", "Add quicklaunch shorcut"},
        {"run_application", "Run [name]"},
        {"button_previus", "Back"},
        {"button_next", "Next"},
        {"button_acept", "Acept"},
        {"button_close", "Close"},
        {"button_path", "Choose path"},
        {"button_finish", "Finish"},
        {"button_yes", "Yes"},
        {"button_no", "No"},
        {"close_dialog", "Are you sure you want to quit [name] setup?"},
        {"tooltip_next", "Click 'Next' to continue."},
        {"tooltip_wait", "Please, wait until the installation process is finished."},
        {"tooltip_finish", "Click 'Finish' to exit the installation."},
        {"tooltip_previus", "Click 'Next' to continue."},
    };
    std::string en = "EN";
    ASSERT_TRUE(LoadLanguage(en));
    ASSERT_EQ(modDeclarate::LanguageTable.size(), std::size(texts) + 1);
    for (size_t i = 0; i < std::size(texts); ++i) {
        const auto& [key, text] = texts[i];
        auto entry = std::find_if(modDeclarate::LanguageTable.begin(), modDeclarate::LanguageTable.end(),
                                  [&](const KeyValue& kv) { return kv.Key == key; });
        ASSERT_NE(entry, modDeclarate::LanguageTable.end()) << key;
        EXPECT_EQ(entry->Value, text) << key;
    }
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
