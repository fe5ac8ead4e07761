// The installation description: key=value lines, keys matched without regard to
// case; scalar keys take their last value, list keys append "key,value" entries.
#include "modResources.h"

#include "platform/AnsiText.h"
#include "platform/ResourceText.h"
#include "platform/SetupError.h"

#include <windows.h>
#include <oleauto.h>

#include <map>

namespace modResources {

namespace {

using TextField = std::string SetupConfigRecord::*;
using StampField = double SetupConfigRecord::*;
using ListField = std::vector<KeyValue> SetupConfigRecord::*;

const std::map<std::string, size_t> kTitleKeys = {
    {"title_en", 1},    {"title_es", 2}, {"title_pt", 3}, {"title_it", 4}, {"title_fr", 5},
    {"title_es-mx", 6}, {"title_ca", 7}, {"title_nl", 8}, {"title_hr", 9},
};

const std::map<std::string, TextField> kTextKeys = {
    {"name", &SetupConfigRecord::AppName},          {"product", &SetupConfigRecord::ProductName},
    {"executable", &SetupConfigRecord::Executable}, {"version", &SetupConfigRecord::AppVersion},
    {"namecab1", &SetupConfigRecord::NameCab1},     {"namecab2", &SetupConfigRecord::NameCab2},
    {"namecab3", &SetupConfigRecord::NameCab3},
};

const std::map<std::string, StampField> kStampKeys = {
    {"versioncab1", &SetupConfigRecord::VersionCab1},
    {"versioncab2", &SetupConfigRecord::VersionCab2},
    {"versioncab3", &SetupConfigRecord::VersionCab3},
};

const std::map<std::string, ListField> kListKeys = {
    {"shortcutprograms", &SetupConfigRecord::ShortcutPrograms},
    {"shortcutdesktop", &SetupConfigRecord::ShortcutDesktop},
    {"shortcutquicklaunch", &SetupConfigRecord::ShortcutQuickLaunch},
    {"service", &SetupConfigRecord::Services},
};

// The platform's own text-to-number conversion, as the stamps were always read.
double ToNumber(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                static_cast<int>(wide.size()));
    wide.resize(static_cast<size_t>(n));
    double number = 0;
    HRESULT hr = VarR8FromStr(wide.data(), LOCALE_USER_DEFAULT, 0, &number);
    if (FAILED(hr)) throw SetupError(static_cast<int32_t>(hr));
    return number;
}

KeyValue SplitListValue(const std::string& value) {
    size_t comma = value.find(',');
    if (comma == std::string::npos) throw SetupError(ERROR_INVALID_DATA);
    return {value.substr(0, comma), value.substr(comma + 1)};
}

void ApplyLine(const std::string& line, SetupConfigRecord& config) {
    size_t equals = line.find('=');
    if (equals == std::string::npos) throw SetupError(ERROR_INVALID_DATA);
    std::string key = ansi::LCase(line.substr(0, equals));
    std::string value = line.substr(equals + 1);
    if (auto t = kTitleKeys.find(key); t != kTitleKeys.end())
        config.Titles[t->second] = value;
    else if (auto s = kTextKeys.find(key); s != kTextKeys.end())
        config.*(s->second) = value;
    else if (auto n = kStampKeys.find(key); n != kStampKeys.end())
        config.*(n->second) = ToNumber(value);
    else if (auto l = kListKeys.find(key); l != kListKeys.end())
        (config.*(l->second)).push_back(SplitListValue(value));
}

} // namespace

void ParseConfiguration(std::string_view bytes, SetupConfigRecord& config) {
    std::vector<std::string> lines = SplitResourceLines(bytes, false);
    for (ListField list : {&SetupConfigRecord::ShortcutPrograms, &SetupConfigRecord::ShortcutDesktop,
                           &SetupConfigRecord::ShortcutQuickLaunch, &SetupConfigRecord::Services})
        config.*list = {KeyValue{}};
    for (const std::string& line : lines)
        ApplyLine(line, config);
}

} // namespace modResources
