#include "modResources.h"

#include "platform/FileSystem.h"
#include "platform/SetupError.h"
#include "modLanguage.h"

#include <windows.h>

namespace modResources {

using namespace modDeclarate;

std::string_view ReadResource(const std::string& type, const std::string& name) {
    HRSRC info = FindResourceA(nullptr, name.c_str(), type.c_str());
    if (!info) RaiseLastError();
    DWORD size = SizeofResource(nullptr, info);
    if (size == 0) return {};
    HGLOBAL loaded = LoadResource(nullptr, info);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) RaiseLastError();
    return {static_cast<const char*>(data), size};
}

bool SaveResource(const std::string& ResName, const std::string& ResType, const std::string& FileName) {
    try {
        fso::WriteFile(FileName, ReadResource(ResType, ResName));
        return true;
    } catch (const SetupError& e) {
        ShowError("Could not save resource file: " + FileName, e.Number(), e.Description());
        return false;
    }
}

bool LoadConfiguration() {
    try {
        ParseConfiguration(ReadResource("ARCHIVOS", "CONFIGURACION"), SetupConfig);
    } catch (const SetupError&) {
        return false;
    }
    AppTitle = SetupConfig.Titles[modLanguage::LanguageCodeToIndex(LanguageCode)];
    return true;
}

} // namespace modResources
