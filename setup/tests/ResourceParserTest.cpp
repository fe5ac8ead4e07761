// The text resources' parsers, fed with bytes.
#include "platform/ResourceText.h"
#include "platform/SetupError.h"
#include "TestSupport.h"
#include "modLanguage.h"
#include "modResources.h"

#include <gtest/gtest.h>

void PrintTo(const KeyValue& kv, std::ostream* os) {
    *os << "{" << kv.Key << " = " << kv.Value << "}";
}

namespace {

using Table = std::vector<KeyValue>;

struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(SplitResourceLines, CrEndsALineAndSwallowsTheNextByte) {
    const LineCase cases[] = {
        {"empty resource", "", {}},
        {"two lines", "a=1\r\nb=2\r\n", {"a=1", "b=2"}},
        {"last line without CR LF is dropped", "a=1\r\nb=2", {"a=1"}},
        {"CR at the very end", "a=1\r", {"a=1"}},
        {"byte after CR skipped even when not LF", "a=1\rXb=2\r\n", {"a=1", "b=2"}},
        {"lone LF stays in the line", "a=1\nb=2\r\n", {"a=1\nb=2"}},
        {"empty lines kept", "\r\n\r\na\r\n", {"", "", "a"}},
        {"bytes above 127 and NUL kept", std::string("k=\xE9\x00z\r\n", 7), {std::string("k=\xE9\x00z", 5)}},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(SplitResourceLines(c.bytes, false), c.lines) << c.name;
}

TEST(SplitResourceLines, LinePlaceholderExpandsOnlyWhenAsked) {
    EXPECT_EQ(SplitResourceLines("a=x[line]y[line]\r\n", true), std::vector<std::string>{"a=x\r\ny\r\n"});
    EXPECT_EQ(SplitResourceLines("a=x[line]y\r\n", false), std::vector<std::string>{"a=x[line]y"});
}

TEST(SplitResourceLines, MoreThan32768BytesOverflow) {
    EXPECT_NO_THROW(SplitResourceLines(std::string(32768, 'a'), true));
    try {
        SplitResourceLines(std::string(32769, 'a'), true);
        FAIL() << "no overflow";
    } catch (const SetupError& e) {
        EXPECT_EQ(e.Number(), ERROR_ARITHMETIC_OVERFLOW);
        EXPECT_FALSE(e.Description().empty());
    }
}

struct TableCase {
    const char* name;
    std::string bytes;
    Table table; // without the empty end entry
};

TEST(ParseLanguageTable, LinesSplitAtTheFirstEqualsSign) {
    const TableCase cases[] = {
        {"plain", "a=1\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}}},
        {"empty text", "a=\r\n", {{"a", ""}}},
        {"empty key", "=x\r\n", {{"", "x"}}},
        {"further equals signs belong to the text", "a=b=c\r\n", {{"a", "b=c"}}},
        {"blanks kept", " a = b \r\n", {{" a ", " b "}}},
        {"blank lines skipped", "\r\na=1\r\n\r\n", {{"a", "1"}}},
        {"line placeholder", "a=x[line]y\r\n", {{"a", "x\r\ny"}}},
        {"name placeholder left for lookup", "a=[name]\r\n", {{"a", "[name]"}}},
        {"last line without CR LF not loaded", "a=1\r\nb=2", {{"a", "1"}}},
        {"duplicate keys both kept in order", "a=1\r\na=2\r\n", {{"a", "1"}, {"a", "2"}}},
        {"empty resource", "", {}},
    };
    for (const TableCase& c : cases) {
        Table table{{"old", "entry"}};
        modLanguage::ParseLanguageTable(c.bytes, table);
        Table expected = c.table;
        expected.push_back({});
        EXPECT_EQ(table, expected) << c.name;
    }
}

TEST(ParseLanguageTable, LineWithoutEqualsKeepsEarlierLinesAndTheEndEntry) {
    Table table{{"old", "entry"}};
    EXPECT_THROW(modLanguage::ParseLanguageTable("a=1\r\nbroken\r\nc=3\r\n", table), SetupError);
    EXPECT_EQ(table, (Table{{"a", "1"}, {}}));
}

TEST(ParseLanguageTable, OverflowLeavesThePreviousTable) {
    Table table{{"old", "entry"}, {}};
    EXPECT_THROW(modLanguage::ParseLanguageTable(std::string(40000, 'x'), table), SetupError);
    EXPECT_EQ(table, (Table{{"old", "entry"}, {}}));
}

TEST(ParseConfiguration, KeysWithoutRegardToCaseValuesUnchanged) {
    SetupConfigRecord config;
    modResources::ParseConfiguration(
        "NAME= My Product \r\nTitle_ES-MX=T=6\r\nproduct=P\r\nunknown=ignored\r\n"
        "Name=Second\r\nexecutable=app.exe\r\nversion=1.6\r\nnamecab2=b.cab\r\n",
        config);
    EXPECT_EQ(config.AppName, "Second");
    EXPECT_EQ(config.Titles[6], "T=6");
    EXPECT_EQ(config.ProductName, "P");
    EXPECT_EQ(config.Executable, "app.exe");
    EXPECT_EQ(config.AppVersion, "1.6");
    EXPECT_EQ(config.NameCab2, "b.cab");
    EXPECT_EQ(config.Titles[9], "");
}

TEST(ParseConfiguration, ListsAppendInLineOrderSplitAtTheFirstComma) {
    SetupConfigRecord config;
    config.Services.push_back({"stale", "entry"});
    modResources::ParseConfiguration("shortcutdesktop=a.exe,A\r\nShortcutDesktop=b.exe,B, with comma\r\n"
                                     "service=svc,svc.exe\r\nshortcutquicklaunch=,\r\n",
                                     config);
    EXPECT_EQ(config.ShortcutDesktop, (Table{{}, {"a.exe", "A"}, {"b.exe", "B, with comma"}}));
    EXPECT_EQ(config.Services, (Table{{}, {"svc", "svc.exe"}}));
    EXPECT_EQ(config.ShortcutQuickLaunch, (Table{{}, {"", ""}}));
    EXPECT_EQ(config.ShortcutPrograms, (Table{{}}));
}

TEST(ParseConfiguration, StampsAreNumbersInDateOrder) {
    SetupConfigRecord config;
    modResources::ParseConfiguration("versioncab1=20160524134210\r\nVersionCab3=20161014180021\r\n", config);
    EXPECT_EQ(config.VersionCab1, 20160524134210.0);
    EXPECT_EQ(config.VersionCab3, 20161014180021.0);
    EXPECT_LT(config.VersionCab1, config.VersionCab3);
    EXPECT_EQ(config.VersionCab2, 0.0);
}

struct BadCase {
    const char* name;
    std::string bytes;
};

TEST(ParseConfiguration, BadLinesFailAfterApplyingTheLinesBeforeThem) {
    const BadCase cases[] = {
        {"empty line", "name=kept\r\n\r\nproduct=lost\r\n"},
        {"line without equals", "name=kept\r\nno separator\r\nproduct=lost\r\n"},
        {"unknown key without equals", "name=kept\r\nwhatever\r\n"},
        {"list value without comma", "name=kept\r\nservice=onlyname\r\nproduct=lost\r\n"},
        {"stamp not a number", "name=kept\r\nversioncab1=2016-05-24\r\nproduct=lost\r\n"},
        {"empty stamp", "name=kept\r\nversioncab2=\r\nproduct=lost\r\n"},
    };
    for (const BadCase& c : cases) {
        SetupConfigRecord config;
        EXPECT_THROW(modResources::ParseConfiguration(c.bytes, config), SetupError) << c.name;
        EXPECT_EQ(config.AppName, "kept") << c.name;
        EXPECT_EQ(config.ProductName, "") << c.name;
    }
}

TEST(ParseConfiguration, TooLongChangesNothing) {
    SetupConfigRecord config;
    config.AppName = "before";
    std::string bytes = "name=after\r\n" + std::string(32768, 'x') + "\r\n";
    EXPECT_THROW(modResources::ParseConfiguration(bytes, config), SetupError);
    EXPECT_EQ(config.AppName, "before");
}

TEST(ParseConfiguration, EmptyDescriptionOnlyResetsTheLists) {
    SetupConfigRecord config;
    config.AppName = "kept";
    config.ShortcutPrograms.push_back({"a", "b"});
    modResources::ParseConfiguration("", config);
    EXPECT_EQ(config.AppName, "kept");
    EXPECT_EQ(config.ShortcutPrograms, (Table{{}}));
}

} // namespace
