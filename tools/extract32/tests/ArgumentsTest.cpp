#include "Arguments.h"

#include <gtest/gtest.h>

namespace {

std::optional<Arguments> Parse(const wchar_t* commandLine, std::wstring& problem) {
    return ParseArguments(SplitCommandLine(commandLine), problem);
}

TEST(Extract32Arguments, TheInstallersCommandLineWithBlanksInEveryPath) {
    std::wstring problem;
    auto parsed = Parse(LR"("C:\Windows\system32\extract32.exe" /Y "C:\Temp Dir\QTV\extract\101.cab" )"
                        LR"(/L "C:\Temp Dir\QTV\extract" *.*)",
                        problem);
    ASSERT_TRUE(parsed) << problem;
    EXPECT_EQ(parsed->cabinet, LR"(C:\Temp Dir\QTV\extract\101.cab)");
    EXPECT_EQ(parsed->destination, LR"(C:\Temp Dir\QTV\extract)");
    EXPECT_TRUE(parsed->overwrite);
}

TEST(Extract32Arguments, SwitchesInAnyOrderAndCase) {
    const std::pair<const wchar_t*, Arguments> cases[] = {
        {LR"(x.exe a.cab)", {L"a.cab", L".", false}},
        {LR"(x.exe /l "E:" /y "a b.cab")", {L"a b.cab", LR"(E:\)", true}},
        {LR"(x.exe a.cab /L E:\)", {L"a.cab", LR"(E:\)", false}},
        {LR"(x.exe -Y a.cab -L dest *)", {L"a.cab", L"dest", true}},
        {LR"(x.exe "C:\a\b.cab" /L C:\dest\sub)", {LR"(C:\a\b.cab)", LR"(C:\dest\sub)", false}},
    };
    for (const auto& [line, expected] : cases) {
        std::wstring problem;
        auto parsed = Parse(line, problem);
        ASSERT_TRUE(parsed) << problem;
        EXPECT_EQ(parsed->cabinet, expected.cabinet);
        EXPECT_EQ(parsed->destination, expected.destination);
        EXPECT_EQ(parsed->overwrite, expected.overwrite);
    }
}

TEST(Extract32Arguments, CommandLinesThatAreNotUnderstood) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"x.exe", L"no cabinet"},
        {L"x.exe /Y /L dest", L"no cabinet"},
        {L"x.exe a.cab /L", L"/L needs"},
        {L"x.exe a.cab /L one /L two", L"twice"},
        {L"x.exe /Q a.cab", L"unknown switch /Q"},
        {L"x.exe a.cab *.txt", L"only *.*"},
        {LR"(x.exe "" /L dest)", L"empty path"},
        {LR"(x.exe a.cab /L "")", L"empty path"},
    };
    for (const auto& [line, expected] : cases) {
        std::wstring problem;
        EXPECT_FALSE(Parse(line, problem)) << line;
        EXPECT_NE(problem.find(expected), std::wstring::npos) << line << " gave: " << problem;
    }
}

// The platform's rule that the installer relies on by dropping the final
// backslash: before a quote a backslash escapes it.
TEST(Extract32Arguments, AFinalBackslashBeforeTheQuoteTakesTheQuote) {
    auto words = SplitCommandLine(LR"(x.exe "C:\dest\" *.*)");
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0], LR"(C:\dest" *.*)");
}

} // namespace
