#include "modLanguage.h"

#include "platform/AnsiText.h"
#include "platform/ResourceText.h"
#include "platform/SetupError.h"
#include "modResources.h"

#include <windows.h>

#include <array>
#include <utility>

namespace modLanguage {

using namespace modDeclarate;

namespace {

// Codes by language number less one.
constexpr std::array<const char*, 9> kCodes = {"EN", "ES", "PT", "IT", "FR", "ES-MX", "CA", "NL", "HR"};

constexpr std::array<std::pair<const char*, const char*>, 11> kLanguageNames = {{
    {"english", "en"},
    {"eng", "en"},
    {"spanish", "es"},
    {"spa", "es"},
    {"italian", "it"},
    {"portuguese", "pt"},
    {"french", "fr"},
    {"mexican", "es-mx"},
    {"catalonian", "ca"},
    {"dutch", "nl"},
    {"croatian", "hr"},
}};

} // namespace

std::string GetSystemLanguage() {
    LCID lcid = GetSystemDefaultLCID();
    int n = GetLocaleInfoA(lcid, LOCALE_SENGLANGUAGE, nullptr, 0);
    if (n == 0) return "";
    std::string name(static_cast<size_t>(n), ' ');
    int m = GetLocaleInfoA(lcid, LOCALE_SENGLANGUAGE, name.data(), n);
    if (m == 0) return "";
    name.resize(static_cast<size_t>(m - 1));
    return LanguageNameToCode(name);
}

std::string LanguageNameToCode(std::string& LanguageName) {
    LanguageName = ansi::LCase(LanguageName);
    for (const auto& [name, code] : kLanguageNames)
        if (LanguageName == name) return code;
    return "en";
}

std::string LanguageIndexToCode(int16_t Index) {
    return Index >= 2 && Index <= 9 ? kCodes[Index - 1] : "EN";
}

int16_t LanguageCodeToIndex(std::string& Code) {
    Code = ansi::UCase(Code);
    for (size_t i = 0; i < kCodes.size(); ++i)
        if (Code == kCodes[i]) return static_cast<int16_t>(i + 1);
    return 1;
}

bool InitLanguage() {
    LanguageCode = GetSystemLanguage();
    return LoadLanguage(LanguageCode);
}

bool SetLanguage(int16_t Index) {
    if (Index < 0 || static_cast<size_t>(Index) >= SetupConfig.Titles.size())
        throw SetupError(ERROR_INVALID_INDEX);
    AppTitle = SetupConfig.Titles[static_cast<size_t>(Index)];
    std::string code = LanguageIndexToCode(Index);
    return LoadLanguage(code);
}

bool LoadLanguage(std::string& Code) {
    Code = ansi::UCase(Code);
    try {
        ParseLanguageTable(modResources::ReadResource("LANGUAGES", Code), LanguageTable);
        return true;
    } catch (const SetupError& e) {
        ShowError("Could not load language resource: " + Code, e.Number(), e.Description());
        return false;
    }
}

std::string GetText(const std::string& Key) {
    for (KeyValue& entry : LanguageTable) {
        if (entry.Key != Key) continue;
        entry.Value =
            ansi::Replace(ansi::Replace(entry.Value, "[name]", SetupConfig.AppName), "[line]", "\r\n");
        return entry.Value;
    }
    return "";
}

void ParseLanguageTable(std::string_view bytes, std::vector<KeyValue>& table) {
    std::vector<std::string> lines = SplitResourceLines(bytes, true);
    table.clear();
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        size_t equals = line.find('=');
        if (equals == std::string::npos) {
            table.push_back({});
            throw SetupError(ERROR_INVALID_DATA);
        }
        table.push_back({line.substr(0, equals), line.substr(equals + 1)});
    }
    table.push_back({});
}

} // namespace modLanguage
