#include "modResources.h"

#include "platform/FileSystem.h"
#include "platform/SetupError.h"
#include "platform/Win32Handles.h"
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

namespace {

// A new file in place of whatever had that name: a link or hard link that stood there is
// removed, never written through, and a name taken again meanwhile makes the write fail.
void WriteNewFile(const std::string& path, std::string_view bytes) {
    if (fso::FileExists(path)) fso::DeleteFile(path, true);
    UniqueHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) RaiseLastError();
    DWORD written = 0;
    if (!::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        RaiseLastError();
}

} // namespace

bool SaveResource(const std::string& ResName, const std::string& ResType, const std::string& FileName) {
    try {
        WriteNewFile(FileName, ReadResource(ResType, ResName));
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
