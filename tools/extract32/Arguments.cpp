#include "Arguments.h"

#include <windows.h>
#include <shellapi.h>

#include <cwctype>

namespace {

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

bool IsSwitch(const std::wstring& argument) {
    return argument.size() >= 2 && (argument[0] == L'/' || argument[0] == L'-');
}

bool IsBareDrive(const std::wstring& path) {
    return path.size() == 2 && path[1] == L':' && std::iswalpha(path[0]);
}

bool SelectsEveryFile(const std::wstring& pattern) {
    return pattern == L"*.*" || pattern == L"*";
}

} // namespace

std::vector<std::wstring> SplitCommandLine(const wchar_t* commandLine) {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(commandLine, &count);
    std::vector<std::wstring> arguments;
    for (int i = 1; words && i < count; ++i)
        arguments.emplace_back(words[i]);
    LocalFree(words);
    return arguments;
}

std::optional<Arguments> ParseArguments(const std::vector<std::wstring>& arguments, std::wstring& problem) {
    Arguments parsed;
    bool haveCabinet = false;
    bool haveDestination = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        std::wstring name = Upper(argument);
        if (name == L"/Y" || name == L"-Y") {
            parsed.overwrite = true;
        } else if (name == L"/L" || name == L"-L") {
            if (haveDestination || i + 1 == arguments.size()) {
                problem = haveDestination ? L"/L is given twice" : L"/L needs a destination folder";
                return std::nullopt;
            }
            parsed.destination = arguments[++i];
            if (IsBareDrive(parsed.destination)) parsed.destination += L'\\';
            haveDestination = true;
        } else if (IsSwitch(argument)) {
            problem = L"unknown switch " + argument;
            return std::nullopt;
        } else if (!haveCabinet) {
            parsed.cabinet = argument;
            haveCabinet = true;
        } else if (!SelectsEveryFile(argument)) {
            problem = L"only *.* (every file) can be extracted, not " + argument;
            return std::nullopt;
        }
    }
    if (!haveCabinet || parsed.cabinet.empty() || parsed.destination.empty()) {
        problem = haveCabinet ? L"an empty path was given" : L"no cabinet was given";
        return std::nullopt;
    }
    return parsed;
}
