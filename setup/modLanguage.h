// Language tables: the language numbering (1 EN, 2 ES, 3 PT, 4 IT, 5 FR, 6 ES-MX,
// 7 CA, 8 NL, 9 HR), detection of the system's language, loading of a table and text
// lookup with the "[name]" and "[line]" placeholders.
#pragma once

#include "modDeclarate.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace modLanguage {

// Lower-case code of the system's language; "" when its name cannot be read.
std::string GetSystemLanguage();
// Lower-cases LanguageName in place; names outside the list give "en".
std::string LanguageNameToCode(std::string& LanguageName);
std::string LanguageIndexToCode(int16_t Index);
// Upper-cases Code in place; unknown codes give 1.
int16_t LanguageCodeToIndex(std::string& Code);

// Detects the system's language into LanguageCode and loads its table.
bool InitLanguage();
// Takes the title of language Index (0 to 20) and loads that language's table.
bool SetLanguage(int16_t Index);
// Upper-cases Code in place and loads LANGUAGES/Code into LanguageTable; false after
// reporting the failure.
bool LoadLanguage(std::string& Code);
// The key's text with its placeholders filled in; "" for a missing key.
std::string GetText(const std::string& Key);

// Fills frmMain's language list with the nine languages and selects the detected one; that
// selection raises the list's IndexChanged, which loads the table and labels the windows.
void FillLanguageCombo();
// Writes the title and the fixed captions of the three windows in the loaded language,
// loading the two dialogs first if they are not loaded yet.
void ApplyLanguage();

// Replaces `table` by the lines of a table resource and its empty end entry. Throws
// SetupError: before touching `table` for a resource that is too long, or at a line
// without "=", leaving the lines before it and the end entry.
void ParseLanguageTable(std::string_view bytes, std::vector<KeyValue>& table);

} // namespace modLanguage
