// The installation step's rules on plain data: where each file of a library cabinet goes and
// how, the settings files' language code, the uninstall command and the install date.
#include "modInstalacion.h"

#include <gtest/gtest.h>

namespace {

using modInstalacion::LibraryCabinet;

const std::string kSystem = "C:\\Windows\\system32\\";

struct PlacementCase {
    const char* name;
    const char* dest; // below the system folder
    bool register_;
    bool moveDllIn102; // cabinet 101 always moves with MoveFile
};

TEST(InstallRules, PlacementOfEachKindOfFileInBothLibraryCabinets) {
    const PlacementCase cases[] = {
        {"Foo.OCX", "Foo.OCX", true, true},
        {"lib.dll", "lib.dll", true, true},
        {"a.b.Dll", "a.b.Dll", true, true},
        {"bar.dll_", "bar.dll", false, true},
        {"c.OCX_", "c.OCX", false, true},
        {"x.tlb_", "x.tlb", false, true},
        {"y.olb_", "y.olb", false, true},
        {"x.sys", "drivers\\x.sys", false, false},
        {"Y.SYS", "drivers\\Y.SYS", false, false},
        {"readme.txt", "readme.txt", false, false},
        {"QtvUninstall.exe", "QtvUninstall.exe", false, false},
        {"lib.dll.bak", "lib.dll.bak", false, false},
        {"x.tlb", "x.tlb", false, false},
        // A name without "." is its own extension.
        {"dll", "dll", true, true},
        {"DLL", "DLL", true, true},
        {"Ocx", "Ocx", true, true},
        {"dll_", "dll", false, true},
        {"sys", "drivers\\sys", false, false},
        {"README", "README", false, false},
    };
    for (const PlacementCase& c : cases) {
        for (LibraryCabinet cabinet : {LibraryCabinet::Devices101, LibraryCabinet::Runtime102}) {
            const bool is102 = cabinet == LibraryCabinet::Runtime102;
            SCOPED_TRACE(std::string(c.name) + (is102 ? " in 102.cab" : " in 101.cab"));
            const modInstalacion::Placement place = modInstalacion::PlacementOf(c.name, kSystem, cabinet);
            EXPECT_EQ(place.Dest, kSystem + c.dest);
            EXPECT_EQ(place.Register, c.register_);
            EXPECT_EQ(place.UseMoveDll, is102 && c.moveDllIn102);
        }
    }
}

TEST(InstallRules, LanguageCodeOfTheListIndexText) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "en"}, {"1", "es"}, {"2", "pt"}, {"3", "it"}, {"4", "fr"}, {"5", "es-mx"},
        {"6", "ca"}, {"7", "nl"}, {"8", "hr"}, {"9", ""},   {"-1", ""},  {"", ""},
        {" 5", ""},  {"05", ""},  {"5 ", ""},  {"10", ""},  {"a", ""},   {"es", ""},
    };
    for (const auto& [index, code] : cases)
        EXPECT_EQ(modInstalacion::LanguageCodeOfIndex(index), code) << '"' << index << '"';
}

TEST(InstallRules, UninstallCommandQuotesTheNameAndTheFolderWithoutItsFinalBackslash) {
    struct Case {
        const char* system;
        const char* folder;
        const char* command;
    };
    const Case cases[] = {
        {"C:\\Windows\\SysWOW64\\", "C:\\Program Files\\Horvane Lite EU\\",
         "C:\\Windows\\SysWOW64\\QtvUninstall.exe 'Horvane Lite EU' 'C:\\Program Files\\Horvane Lite EU'"},
        {"C:\\Windows\\system32\\", "D:\\Apps\\",
         "C:\\Windows\\system32\\QtvUninstall.exe 'Horvane Lite EU' 'D:\\Apps'"},
        {"C:\\Windows\\system32\\", "E:\\", "C:\\Windows\\system32\\QtvUninstall.exe 'Horvane Lite EU' 'E:'"},
        // Only one final "\" goes; a folder without one stays as it is.
        {"C:\\Windows\\system32\\", "D:\\Apps\\\\",
         "C:\\Windows\\system32\\QtvUninstall.exe 'Horvane Lite EU' 'D:\\Apps\\'"},
        {"C:\\Windows\\system32\\", "D:\\Apps",
         "C:\\Windows\\system32\\QtvUninstall.exe 'Horvane Lite EU' 'D:\\Apps'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modInstalacion::UninstallCommand(c.system, "Horvane Lite EU", c.folder), c.command)
            << c.folder;
}

TEST(InstallRules, InstallDateIsYearMonthDayInEightDigits) {
    struct Case {
        WORD year, month, day;
        const char* text;
    };
    const Case cases[] = {
        {2025, 1, 5, "20250105"},
        {1999, 1, 5, "19990105"},
        {2024, 12, 31, "20241231"},
        {2030, 10, 9, "20301009"},
    };
    for (const Case& c : cases) {
        SYSTEMTIME day{};
        day.wYear = c.year;
        day.wMonth = c.month;
        day.wDay = c.day;
        day.wDayOfWeek = 3;
        day.wHour = 23;
        EXPECT_EQ(modInstalacion::InstallDate(day), c.text);
    }
}

} // namespace
