#include "TestSupport.h"

#include "platform/FileSystem.h"
#include "platform/SetupError.h"
#include "platform/Win32Handles.h"
#include "modDeclarate.h"
#include "ui/MsgBox.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>

BoxRecorder::BoxRecorder(int answer) {
    ui::SetMsgBoxHook(
        [this, answer](HWND owner, const std::string& text, const std::string& title, UINT flags) {
            boxes_.push_back({owner, text, title, flags});
            return answer;
        });
}

BoxRecorder::~BoxRecorder() {
    ui::SetMsgBoxHook(nullptr);
}

std::string FixturePath(const std::string& name) {
    char exe[MAX_PATH];
    std::string path(exe, GetModuleFileNameA(nullptr, exe, MAX_PATH));
    return path.substr(0, path.find_last_of('\\')) + "\\fixtures\\" + name;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void ResetProgramState() {
    modDeclarate::SuppressErrors = false;
    modDeclarate::LanguageTable.clear();
    modDeclarate::LanguageCode.clear();
    modDeclarate::AppTitle.clear();
    modDeclarate::SetupConfig = SetupConfigRecord{};
}

std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    UniqueFindHandle find(FindFirstFileA((folder + "\\*").c_str(), &entry));
    if (!find) return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(entry.cFileName);
    } while (FindNextFileA(find.get(), &entry));
    std::sort(names.begin(), names.end());
    return names;
}

void CopyTestFile(const std::string& source, const std::string& dest) {
    if (!CopyFileA(source.c_str(), dest.c_str(), FALSE)) RaiseLastError();
}

int32_t ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const SetupError& e) {
        return e.Number();
    }
    return 0;
}
