#include "EntryName.h"

#include <cwctype>
#include <vector>

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

std::vector<std::wstring_view> Parts(std::wstring_view name) {
    std::vector<std::wstring_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !IsSeparator(name[i])) continue;
        if (i > start) parts.push_back(name.substr(start, i - start));
        start = i + 1;
    }
    return parts;
}

bool OnlyDotsAndBlanks(std::wstring_view part) {
    return part.find_first_not_of(L". ") == std::wstring_view::npos;
}

// The platform takes the superscript digits one to three (in the Western ANSI code
// page the bytes B9, B2 and B3) for device numbers too: COM and LPT with one of them
// name a device.
bool IsSuperscriptDigit(wchar_t c) {
    return c == L'\u00B9' || c == L'\u00B2' || c == L'\u00B3';
}

// The platform's reserved device names match before any extension and ignore
// trailing blanks: "nul.txt" and "COM1 " are devices too.
bool IsDeviceName(std::wstring_view part) {
    std::wstring base(part.substr(0, part.find(L'.')));
    while (!base.empty() && base.back() == L' ')
        base.pop_back();
    for (wchar_t& c : base)
        c = static_cast<wchar_t>(std::towupper(c));
    if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL") return true;
    bool numbered = base.size() == 4 && (base.starts_with(L"COM") || base.starts_with(L"LPT"));
    return numbered && ((base[3] >= L'1' && base[3] <= L'9') || IsSuperscriptDigit(base[3]));
}

} // namespace

EntryRefusal CheckEntryName(std::wstring_view name) {
    if (name.empty() || IsSeparator(name.back())) return EntryRefusal::NoFileName;
    if (IsSeparator(name.front())) return EntryRefusal::Rooted;
    if (name.find(L':') != std::wstring_view::npos) return EntryRefusal::DriveOrStream;
    for (std::wstring_view part : Parts(name)) {
        if (OnlyDotsAndBlanks(part)) return EntryRefusal::ClimbsOut;
        if (IsDeviceName(part)) return EntryRefusal::DeviceName;
    }
    return EntryRefusal::None;
}

const wchar_t* DescribeRefusal(EntryRefusal refusal) {
    switch (refusal) {
    case EntryRefusal::None:
        return L"accepted";
    case EntryRefusal::NoFileName:
        return L"names no file";
    case EntryRefusal::Rooted:
        return L"is an absolute, network or device path";
    case EntryRefusal::DriveOrStream:
        return L"names a drive or a stream";
    case EntryRefusal::ClimbsOut:
        return L"climbs out of the destination";
    case EntryRefusal::DeviceName:
        return L"names a device";
    }
    return L"is refused";
}

std::wstring RelativePath(std::wstring_view name) {
    std::wstring path;
    for (std::wstring_view part : Parts(name)) {
        if (!path.empty()) path += L'\\';
        path += part;
    }
    return path;
}
