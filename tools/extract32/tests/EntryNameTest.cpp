#include "EntryName.h"

#include <gtest/gtest.h>

namespace {

TEST(Extract32EntryName, NamesThatStayInsideTheDestination) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"file.txt", L"file.txt"},
        {L"sub\\deeper\\file.txt", L"sub\\deeper\\file.txt"},
        {L"sub/deeper/file.txt", L"sub\\deeper\\file.txt"},
        {L"sub\\\\twice//file", L"sub\\twice\\file"},
        {L"with blank\\file name.txt", L"with blank\\file name.txt"},
        {L"..file", L"..file"},
        {L"a..b\\c..", L"a..b\\c.."},
        {L"console.txt", L"console.txt"},
        {L"COM10", L"COM10"},
        {L"LPT0.txt", L"LPT0.txt"},
        {L"COM\u2074", L"COM\u2074"}, // superscript four: no device
        {L"LPT\u00B9\u00B2", L"LPT\u00B9\u00B2"},
    };
    for (const auto& [name, relative] : cases) {
        EXPECT_EQ(CheckEntryName(name), EntryRefusal::None) << name;
        EXPECT_EQ(RelativePath(name), relative) << name;
    }
}

TEST(Extract32EntryName, NamesThatWouldWriteElsewhere) {
    const std::pair<const wchar_t*, EntryRefusal> cases[] = {
        {L"", EntryRefusal::NoFileName},
        {L"sub\\", EntryRefusal::NoFileName},
        {L"sub/", EntryRefusal::NoFileName},
        {L"\\rooted.txt", EntryRefusal::Rooted},
        {L"/rooted.txt", EntryRefusal::Rooted},
        {L"\\\\server\\share\\x.txt", EntryRefusal::Rooted},
        {L"//server/share/x.txt", EntryRefusal::Rooted},
        {L"\\\\.\\PhysicalDrive0", EntryRefusal::Rooted},
        {L"\\\\?\\C:\\x.txt", EntryRefusal::Rooted},
        {L"C:\\x.txt", EntryRefusal::DriveOrStream},
        {L"C:x.txt", EntryRefusal::DriveOrStream},
        {L"file.txt:stream", EntryRefusal::DriveOrStream},
        {L"..\\up.txt", EntryRefusal::ClimbsOut},
        {L"../up.txt", EntryRefusal::ClimbsOut},
        {L"sub\\..\\..\\up.txt", EntryRefusal::ClimbsOut},
        {L"sub/../inside.txt", EntryRefusal::ClimbsOut},
        {L"..", EntryRefusal::ClimbsOut},
        {L"sub\\.. \\up.txt", EntryRefusal::ClimbsOut},
        {L"sub\\...\\up.txt", EntryRefusal::ClimbsOut},
        {L".\\here.txt", EntryRefusal::ClimbsOut},
        {L"NUL", EntryRefusal::DeviceName},
        {L"sub\\con.txt", EntryRefusal::DeviceName},
        {L"Aux", EntryRefusal::DeviceName},
        {L"prn .log", EntryRefusal::DeviceName},
        {L"com1", EntryRefusal::DeviceName},
        {L"LPT9.dat", EntryRefusal::DeviceName},
        {L"COM\u00B9", EntryRefusal::DeviceName},
        {L"sub\\com\u00B2.txt", EntryRefusal::DeviceName},
        {L"COM\u00B3 .log", EntryRefusal::DeviceName},
        {L"lpt\u00B9", EntryRefusal::DeviceName},
        {L"LPT\u00B2.dll", EntryRefusal::DeviceName},
        {L"sub\\Lpt\u00B3\\x.txt", EntryRefusal::DeviceName},
    };
    for (const auto& [name, refusal] : cases)
        EXPECT_EQ(CheckEntryName(name), refusal) << name;
}

} // namespace
