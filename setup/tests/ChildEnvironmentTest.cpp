#include "platform/ChildEnvironment.h"

#include <gtest/gtest.h>

namespace {

using childenv::Variables;

TEST(ChildEnvironment, ExpandReplacesKnownNamesInAnyCaseAndLeavesTheOthersAsWritten) {
    const Variables variables{{L"SystemRoot", L"C:\\Windows"}, {L"Tools", L"D:\\Tools"}, {L"Empty", L""}};
    const struct {
        const wchar_t *text, *expanded;
    } cases[] = {
        {L"", L""},
        {L"C:\\plain", L"C:\\plain"},
        {L"%SystemRoot%\\system32", L"C:\\Windows\\system32"},
        {L"%SYSTEMROOT%;%systemroot%\\Wbem", L"C:\\Windows;C:\\Windows\\Wbem"},
        {L"%Tools%\\bin;%Empty%x", L"D:\\Tools\\bin;x"},
        {L"%USERPROFILE%\\bin;%SystemRoot%", L"%USERPROFILE%\\bin;C:\\Windows"},
        {L"%Unknown%SystemRoot%", L"%UnknownC:\\Windows"},
        {L"100%;%SystemRoot%", L"100%;C:\\Windows"},
        {L"%%", L"%%"},
        {L"a%SystemRoot", L"a%SystemRoot"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(childenv::Expand(c.text, variables), c.expanded) << c.text;
}

TEST(ChildEnvironment, MachineVariablesTakeTheWindowsFolderThenPlainThenExpandableSettings) {
    const std::vector<childenv::Setting> settings{
        {L"Path", L"%SystemRoot%\\system32;%Tools%\\bin;%ToolsHome%\\bin;%Later%", true},
        {L"windir", L"%SystemRoot%", true},
        {L"ToolsHome", L"%SystemDrive%\\Home", true},
        {L"Tools", L"%SystemDrive%\\Tools", false},
        {L"Later", L"after Path", true},
    };
    const Variables variables = childenv::MachineVariables(L"E:\\WinNT", settings);
    EXPECT_EQ(childenv::Find(variables, L"SystemRoot"), L"E:\\WinNT");
    EXPECT_EQ(childenv::Find(variables, L"SYSTEMDRIVE"), L"E:");
    EXPECT_EQ(childenv::Find(variables, L"windir"), L"E:\\WinNT");
    // A plain value is taken as written; expandable ones see only what comes before them.
    EXPECT_EQ(childenv::Find(variables, L"path"),
              L"E:\\WinNT\\system32;%SystemDrive%\\Tools\\bin;%ToolsHome%\\bin;%Later%");
    EXPECT_EQ(childenv::Find(variables, L"USERPROFILE"), std::nullopt);
}

// The entries of a block, each without its NUL.
std::vector<std::wstring> EntriesOf(const std::wstring& block) {
    EXPECT_GE(block.size(), 2u);
    EXPECT_EQ(block.substr(block.size() - 2), std::wstring(2, L'\0')) << "a block ends in two NULs";
    std::vector<std::wstring> entries;
    for (size_t at = 0; at < block.size() && block[at]; at = at + entries.back().size() + 1)
        entries.emplace_back(block.c_str() + at);
    return entries;
}

TEST(ChildEnvironment, TheBlockHoldsTheGivenPathInPlaceOfTheProcesssPathAndNoDriveFolders) {
    const wchar_t current[] =
        L"=C:=C:\\Users\\u\\Downloads\0=D:=D:\\x\0ALLUSERSPROFILE=C:\\ProgramData\0"
        L"path=C:\\Users\\u\\bin;C:\\Windows\0PATHEXT=.COM;.EXE\0SystemRoot=C:\\Windows\0"
        L"TEMP=C:\\Users\\u\\Temp\0\0";
    const struct {
        const char* name;
        std::optional<std::wstring> path;
        std::vector<std::wstring> entries;
    } cases[] = {
        {"the machine's Path",
         L"C:\\Windows\\system32;C:\\Windows",
         {L"ALLUSERSPROFILE=C:\\ProgramData", L"Path=C:\\Windows\\system32;C:\\Windows", L"PATHEXT=.COM;.EXE",
          L"SystemRoot=C:\\Windows", L"TEMP=C:\\Users\\u\\Temp"}},
        {"none",
         std::nullopt,
         {L"ALLUSERSPROFILE=C:\\ProgramData", L"PATHEXT=.COM;.EXE", L"SystemRoot=C:\\Windows",
          L"TEMP=C:\\Users\\u\\Temp"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntriesOf(childenv::BlockWithPath(current, c.path)), c.entries) << c.name;
}

TEST(ChildEnvironment, APathIsPutInItsPlaceWhereTheProcessHadNone) {
    const struct {
        const wchar_t* current;
        std::vector<std::wstring> entries;
    } cases[] = {
        {L"\0", {L"Path=P"}},
        {L"=C:=C:\\x\0\0", {L"Path=P"}},
        {L"A=1\0Z=2\0\0", {L"A=1", L"Path=P", L"Z=2"}},
        {L"Pat=1\0PATHEXT=2\0\0", {L"Pat=1", L"Path=P", L"PATHEXT=2"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntriesOf(childenv::BlockWithPath(c.current, L"P")), c.entries) << c.entries.size();
    EXPECT_EQ(EntriesOf(childenv::BlockWithPath(L"PATH=x\0\0", std::nullopt)), std::vector<std::wstring>{});
}

} // namespace
