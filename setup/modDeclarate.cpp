#include "modDeclarate.h"

#include "ui/MsgBox.h"

namespace modDeclarate {

bool SuppressErrors = false;
std::vector<KeyValue> LanguageTable;
std::string LanguageCode;
std::string AppTitle;
SetupConfigRecord SetupConfig;
int16_t CurrentSection = 0;

void ShowError(const std::string& Message, int32_t Number, const std::string& Description) {
    if (SuppressErrors) return;
    std::string text = Message + "\r\n[" + std::to_string(Number) + "] " + Description;
    ui::MsgBox(text, MB_OK | MB_ICONSTOP, "Error");
}

} // namespace modDeclarate
