// The setup program's program-wide state and its error reporter. Everything here
// lives from the start of the program to its end.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct KeyValue {
    std::string Key;
    std::string Value;

    friend bool operator==(const KeyValue&, const KeyValue&) = default;
};

// The installation description. Lists keep an empty entry 0; the description's
// entries follow from 1 on.
struct SetupConfigRecord {
    std::array<std::string, 21> Titles; // entry n: language number n
    std::string AppName;
    std::string ProductName;
    std::string AppVersion;
    double VersionCab1 = 0;
    double VersionCab2 = 0;
    double VersionCab3 = 0;
    std::string NameCab1;
    std::string NameCab2;
    std::string NameCab3;
    std::string Executable;
    std::vector<KeyValue> ShortcutPrograms{KeyValue{}};
    std::vector<KeyValue> ShortcutDesktop{KeyValue{}};
    std::vector<KeyValue> ShortcutQuickLaunch{KeyValue{}};
    std::vector<KeyValue> Services{KeyValue{}};
};

namespace modDeclarate {

// Set by the installation step while its failures are to pass silently.
extern bool SuppressErrors;

// The loaded language table, ended by one entry with empty key and text.
extern std::vector<KeyValue> LanguageTable;
// The code of the language detected at start, upper case once its table loaded.
extern std::string LanguageCode;
// The window title of the current language.
extern std::string AppTitle;

extern SetupConfigRecord SetupConfig;

// The wizard's page last shown by frmMain.DibujarSeccion (0, 1, 2, 5, 6, 7 or 8); 0 until the
// first switch.
extern int16_t CurrentSection;

// The wizard's pages by number.
namespace page {
constexpr int16_t kLanguage = 0, kWelcome = 1, kFolder = 2, kUpdate = 5, kInstallation = 6, kFinished = 7,
                  kInterrupted = 8;
} // namespace page

// Reports a caught run-time error in a stop box titled "Error": the message, then
// "[number] description" on a second line. Silent while SuppressErrors is set.
void ShowError(const std::string& Message, int32_t Number, const std::string& Description);

} // namespace modDeclarate
