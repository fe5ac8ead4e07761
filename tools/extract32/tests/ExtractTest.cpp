// extract32.exe run as the installer runs it, its error stream redirected.
#include "CraftedCabinet.h"
#include "FolderLinks.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::string PackedCabinet(const std::string& name) {
    return TestProgramFolder() + "cabinets\\" + name + ".cab";
}

std::map<std::string, std::string> PackedTree(const std::string& name) {
    return ReadTree(TestProgramFolder() + "cabinets\\" + name);
}

// The command line ExtractCabinet builds.
std::string InstallerArguments(const std::string& cabinet, const std::string& destination) {
    return "/Y " + Quoted(cabinet) + " /L " + Quoted(destination) + " *.*";
}

size_t LineCount(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

class Extract32Test : public ::testing::Test {
  protected:
    ScratchFolder scratch;
};

TEST_F(Extract32Test, NestedFoldersWithBlanksInTheCabinetAndDestinationPaths) {
    std::string cabinet = scratch / "cab folder\\nested copy.cab";
    CreateDirectoryA((scratch / "cab folder").c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(PackedCabinet("nested").c_str(), cabinet.c_str(), FALSE));
    std::string destination = scratch / "dest folder\\not yet there";

    ToolResult result = RunExtract32(InstallerArguments(cabinet, destination));

    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.errors, "");
    auto packed = PackedTree("nested");
    ASSERT_EQ(packed.size(), 6u);
    EXPECT_EQ(ReadTree(destination), packed);
}

TEST_F(Extract32Test, AFewHundredFiles) {
    ToolResult result = RunExtract32(InstallerArguments(PackedCabinet("many"), scratch.path()));
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.errors, "");
    auto packed = PackedTree("many");
    ASSERT_EQ(packed.size(), 350u);
    EXPECT_EQ(ReadTree(scratch.path()), packed);
}

TEST_F(Extract32Test, YReplacesExistingFilesReadOnlyAndHiddenOnesToo) {
    CreateDirectoryA((scratch / "sub").c_str(), nullptr);
    WriteBytes(scratch / "top.txt", "an older and longer top file\r\n");
    WriteBytes(scratch / "sub\\one.txt", "old");
    SetFileAttributesA((scratch / "top.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA((scratch / "sub\\one.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);

    ToolResult result = RunExtract32(InstallerArguments(PackedCabinet("nested"), scratch.path()));

    EXPECT_EQ(result.exitCode, 0u) << result.errors;
    EXPECT_EQ(ReadTree(scratch.path()), PackedTree("nested"));
    EXPECT_FALSE(GetFileAttributesA((scratch / "top.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
}

// A file in the destination that is another name of a file outside it: /Y replaces
// the name with a new file, and the file outside keeps its content and its read-only
// attribute.
TEST_F(Extract32Test, YReplacesAHardLinkWithoutWritingItsOtherName) {
    const std::pair<const char*, DWORD> cases[] = {
        {"a plain file", FILE_ATTRIBUTE_NORMAL},
        {"a read-only file", FILE_ATTRIBUTE_READONLY},
    };
    for (const auto& [what, attributes] : cases) {
        SCOPED_TRACE(what);
        ScratchFolder run;
        std::string outside = run / "outside.txt";
        std::string destination = run / "dest";
        CreateDirectoryA(destination.c_str(), nullptr);
        WriteBytes(outside, "outside");
        SetFileAttributesA(outside.c_str(), attributes);
        ASSERT_TRUE(MakeHardLink(destination + "\\top.txt", outside));

        ToolResult result = RunExtract32(InstallerArguments(PackedCabinet("nested"), destination));

        EXPECT_EQ(result.exitCode, 0u) << result.errors;
        EXPECT_EQ(ReadBytes(outside), "outside");
        EXPECT_EQ(GetFileAttributesA(outside.c_str()) & FILE_ATTRIBUTE_READONLY,
                  attributes & FILE_ATTRIBUTE_READONLY);
        EXPECT_EQ(ReadTree(destination), PackedTree("nested"));
    }
}

TEST_F(Extract32Test, WithoutYExistingFilesAreKept) {
    WriteBytes(scratch / "top.txt", "mine");
    ToolResult result =
        RunExtract32(Quoted(PackedCabinet("nested")) + " /L " + Quoted(scratch.path()) + " *.*");
    EXPECT_EQ(result.exitCode, 4u);
    EXPECT_NE(result.errors.find("top.txt: it exists and /Y was not given"), std::string::npos)
        << result.errors;
    EXPECT_EQ(ReadBytes(scratch / "top.txt"), "mine");
    EXPECT_EQ(ReadBytes(scratch / "sub\\one.txt"), PackedTree("nested")["sub\\one.txt"]);
}

TEST_F(Extract32Test, NamesLeavingTheDestinationAreRefusedAndTheRestIsExtracted) {
    std::string unique = std::to_string(GetCurrentProcessId());
    std::string onDrive = "C:\\qv-escape-" + unique + ".txt";
    std::string rooted = "\\qv-rooted-" + unique + ".txt";
    const std::vector<CraftedEntry> entries = {
        {"first.txt", "first"},
        {"..\\up-backslash.txt", "escape"},
        {"../up-slash.txt", "escape"},
        {"sub/../../up-nested.txt", "escape"},
        {onDrive, "escape"},
        {"C:relative-" + unique + ".txt", "escape"},
        {rooted, "escape"},
        {"\\\\server\\share\\unc.txt", "escape"},
        {"\\\\.\\NUL", "escape"},
        {"sub\\nul.txt", "escape"},
        {"COM\xC2\xB9", "escape", true},          // superscript one
        {"sub\\lpt\xC2\xB3.txt", "escape", true}, // superscript three
        {"sub\\last.txt", "last"},
    };
    std::string destination = scratch / "dest";
    WriteBytes(scratch / "escapes.cab", CraftCabinet(entries));

    ToolResult result = RunExtract32(InstallerArguments(scratch / "escapes.cab", destination));

    EXPECT_EQ(result.exitCode, 5u);
    std::map<std::string, std::string> expected{{"first.txt", "first"}, {"sub\\last.txt", "last"}};
    EXPECT_EQ(ReadTree(destination), expected);
    EXPECT_EQ(ReadTree(scratch.path()).size(), 3u) << "only the cabinet and the two files";
    EXPECT_EQ(GetFileAttributesA(onDrive.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(("C:" + rooted).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(LineCount(result.errors), entries.size() - 2) << result.errors;
    EXPECT_NE(result.errors.find(
                  "\"..\\up-backslash.txt\" not extracted: the name climbs out of the destination\r\n"),
              std::string::npos)
        << result.errors;
}

// Links that stand in the destination before the extraction, where the cabinet has a
// folder (sub) and a file (top.txt): neither is followed, even with /Y. The entries
// behind them are refused as files that cannot be written, what the links point to
// stays as it was, and every other file is extracted.
TEST_F(Extract32Test, LinksStandingInTheDestinationAreNotFollowed) {
    ASSERT_FALSE(LinkKindsMadeHere().empty());
    for (LinkKind kind : LinkKindsMadeHere()) {
        SCOPED_TRACE(Describe(kind));
        ScratchFolder run;
        std::string outside = run / "outside";
        std::string destination = run / "dest";
        CreateDirectoryA(outside.c_str(), nullptr);
        CreateDirectoryA(destination.c_str(), nullptr);
        WriteBytes(outside + "\\top.txt", "outside");
        ASSERT_TRUE(MakeLink(kind, destination + "\\sub", outside));
        ASSERT_TRUE(MakeLink(kind, destination + "\\top.txt", outside + "\\top.txt"));

        ToolResult result = RunExtract32(InstallerArguments(PackedCabinet("nested"), destination));

        EXPECT_EQ(result.exitCode, 4u) << result.errors;
        EXPECT_EQ(ReadBytes(outside + "\\top.txt"), "outside");
        EXPECT_EQ(ReadTree(outside).size(), 1u) << "nothing written through the links";
        size_t refused = 0;
        for (const auto& [name, content] : PackedTree("nested")) {
            if (name == "top.txt" || name.starts_with("sub\\")) {
                ++refused;
                EXPECT_NE(
                    result.errors.find(destination + "\\" + name + ": it, or a folder on its way, is a link"),
                    std::string::npos)
                    << name << ": " << result.errors;
            } else {
                EXPECT_EQ(ReadBytes(destination + "\\" + name), content) << name;
            }
        }
        EXPECT_EQ(LineCount(result.errors), refused) << result.errors;
        EXPECT_TRUE(RemoveMadeLink(kind, destination + "\\sub"));
        EXPECT_TRUE(RemoveMadeLink(kind, destination + "\\top.txt"));
    }
}

TEST_F(Extract32Test, DamagedCabinetsEndWithAMessage) {
    std::string packed = ReadBytes(PackedCabinet("nested"));
    std::string flipped = packed;
    for (size_t at = packed.size() / 2; at < packed.size() / 2 + 64; ++at)
        flipped[at] ^= 0x5A;
    const std::pair<const char*, std::string> cases[] = {
        {"not a cabinet", "this is plain text, not a cabinet\r\n"},
        {"empty", ""},
        {"header only", packed.substr(0, 36)},
        {"cut in half", packed.substr(0, packed.size() / 2)},
        {"compressed data changed", flipped},
    };
    for (const auto& [what, bytes] : cases) {
        ScratchFolder folder;
        WriteBytes(folder / "damaged.cab", bytes);
        ToolResult result = RunExtract32(InstallerArguments(folder / "damaged.cab", folder / "dest"));
        EXPECT_EQ(result.exitCode, 3u) << what << ": " << result.errors;
        EXPECT_NE(result.errors.find("damaged.cab"), std::string::npos) << what << ": " << result.errors;
        // What was written is whole: no truncated file passes for an extracted one.
        auto full = PackedTree("nested");
        for (const auto& [name, content] : ReadTree(folder / "dest"))
            EXPECT_TRUE(content == full[name])
                << what << ": " << name << " holds " << content.size() << " bytes; " << result.errors;
    }
}

TEST_F(Extract32Test, MissingCabinet) {
    std::string missing = scratch / "no such.cab";
    ToolResult result = RunExtract32(InstallerArguments(missing, scratch / "dest"));
    EXPECT_EQ(result.exitCode, 2u);
    EXPECT_EQ(result.errors.rfind("extract32: cannot open " + missing + ": ", 0), 0u) << result.errors;
    EXPECT_TRUE(result.errors.ends_with("\r\n"));
}

TEST_F(Extract32Test, DestinationThatCannotBeCreated) {
    WriteBytes(scratch / "a file", "in the way");
    std::string destination = scratch / "a file\\dest";
    ToolResult result = RunExtract32(InstallerArguments(PackedCabinet("nested"), destination));
    EXPECT_EQ(result.exitCode, 4u);
    EXPECT_EQ(result.errors.rfind("extract32: cannot create " + destination, 0), 0u) << result.errors;
}

TEST_F(Extract32Test, AFileThatCannotBeCreatedIsSkipped) {
    CreateDirectoryA((scratch / "top.txt").c_str(), nullptr); // a folder holds the name
    ToolResult result = RunExtract32(InstallerArguments(PackedCabinet("nested"), scratch.path()));
    EXPECT_EQ(result.exitCode, 4u);
    EXPECT_EQ(LineCount(result.errors), 1u) << result.errors;
    auto packed = PackedTree("nested");
    packed.erase("top.txt");
    EXPECT_EQ(ReadTree(scratch.path()), packed);
}

TEST_F(Extract32Test, UsageErrorsDoNothing) {
    for (const std::string& arguments :
         std::vector<std::string>{"", "/Q x.cab", Quoted(PackedCabinet("nested")) + " /L"}) {
        ToolResult result = RunExtract32(arguments);
        EXPECT_EQ(result.exitCode, 1u) << arguments;
        EXPECT_NE(result.errors.find("usage: extract32"), std::string::npos) << arguments;
    }
}

} // namespace
