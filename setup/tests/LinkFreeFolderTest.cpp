// Files in a folder that another program of the user may change, written and removed by the
// elevated program: never through a link, at any level of the folder or at the file's name.
#include "FolderLinks.h"
#include "TestSupport.h"
#include "platform/LinkFreeFolder.h"
#include "platform/Links.h"
#include "platform/SetupError.h"

#include <gtest/gtest.h>

namespace {

// True for folders as well as files. For a link the attributes are those of the link itself, so a
// link whose target is gone still counts as existing.
bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class LinkFreeFolderTest : public ::testing::Test {
  protected:
    // Must stay the first member: `outside` and `user` are built from it, and members are
    // initialised in the order of their declaration.
    TempFolder temp;
    // What another program's link leads to: the system's own files, never to be touched.
    const std::string outside = temp / "outside";
    // Ends in a backslash, so names are appended directly, while `outside` needs one added.
    const std::string user = temp / "user\\";

    // The same file name stands at both levels of `outside`, so a write or removal that followed a
    // link to either level would hit a file whose content is known.
    void SetUp() override {
        CreateDirectoryA(outside.c_str(), nullptr);
        CreateDirectoryA((outside + "\\inner").c_str(), nullptr);
        WriteBytes(outside + "\\Settings.ini", "the system's own");
        WriteBytes(outside + "\\inner\\Settings.ini", "the system's own");
        CreateDirectoryA(user.c_str(), nullptr);
    }

    void ExpectOutsideUntouched(const std::string& what) {
        EXPECT_EQ(ReadBytes(outside + "\\Settings.ini"), "the system's own") << what;
        EXPECT_EQ(ReadBytes(outside + "\\inner\\Settings.ini"), "the system's own") << what;
        // The expected lists leave out the folder `inner`, so they cover files only. That is why a
        // stray folder `new` has to be looked for by itself below.
        EXPECT_EQ(FileNames(outside), std::vector<std::string>{"Settings.ini"}) << what;
        EXPECT_EQ(FileNames(outside + "\\inner"), std::vector<std::string>{"Settings.ini"}) << what;
        EXPECT_FALSE(Exists(outside + "\\new")) << what;
    }
};

TEST_F(LinkFreeFolderTest, MakesTheMissingLevelsAndPutsANewFileInPlaceOfTheOldOne) {
    // Neither `a` nor `b` exists yet, so both levels have to be made here. Path() gives the folder
    // back with a final backslash.
    LinkFreeFolder folder(user + "a\\b", true);
    EXPECT_EQ(folder.Path(), user + "a\\b\\");
    folder.WriteNewFile("Settings.ini", "first");
    EXPECT_EQ(ReadBytes(user + "a\\b\\Settings.ini"), "first");
    folder.WriteNewFile("Settings.ini", "second, longer than the first");
    EXPECT_EQ(ReadBytes(user + "a\\b\\Settings.ini"), "second, longer than the first");
    // A read-only or hidden file is replaced when forced; without force a read-only one stays.
    SetFileAttributesA((user + "a\\b\\Settings.ini").c_str(),
                       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(ErrorOf([&] { folder.WriteNewFile("Settings.ini", "refused"); }), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadBytes(user + "a\\b\\Settings.ini"), "second, longer than the first");
    // The new text is shorter than the one it replaces, so the exact comparison would also show a
    // leftover tail of the old content.
    folder.WriteNewFile("Settings.ini", "third", true);
    EXPECT_EQ(ReadBytes(user + "a\\b\\Settings.ini"), "third");
}

TEST_F(LinkFreeFolderTest, RemovesAFileByItsOwnNameOnly) {
    LinkFreeFolder folder(user, false);
    folder.RemoveFile("missing.lnk", false); // nothing there: nothing to do
    WriteBytes(user + "plain.lnk", "plain");
    SetFileAttributesA((user + "plain.lnk").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(ErrorOf([&] { folder.RemoveFile("plain.lnk", false); }), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(Exists(user + "plain.lnk"));
    folder.RemoveFile("plain.lnk", true);
    EXPECT_FALSE(Exists(user + "plain.lnk"));
    // A second name of a file outside: the name goes, the file stays.
    ASSERT_TRUE(CreateHardLinkA((user + "hard.lnk").c_str(), (outside + "\\Settings.ini").c_str(), nullptr));
    // Force may clear the read-only attribute, which a hard link shares with the file's other
    // names; content and names outside are what is checked next.
    folder.RemoveFile("hard.lnk", true);
    EXPECT_FALSE(Exists(user + "hard.lnk"));
    ExpectOutsideUntouched("a hard link removed");
    CreateDirectoryA((user + "folder.lnk").c_str(), nullptr);
    // Force helps against a read-only file but does not extend to folders: one that bears the
    // given name is refused and stays.
    EXPECT_EQ(ErrorOf([&] { folder.RemoveFile("folder.lnk", true); }), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(Exists(user + "folder.lnk"));
}

// What is left to read through `file`.
std::string ReadRest(HANDLE file) {
    // One read of at most 4096 bytes, enough for the short texts used here; longer content would
    // be cut off.
    std::string bytes(4096, '\0');
    DWORD read = 0;
    // A text of its own keeps a failed read from looking like an empty file.
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return "(unread)";
    return bytes.substr(0, read);
}

TEST_F(LinkFreeFolderTest, OpensAFileToReadThatNobodyChangesWhileItIsHeld) {
    WriteBytes(user + "data.ini", "the user's");
    LinkFreeFolder folder(user, false);
    {
        const UniqueHandle file = folder.OpenFileToRead("data.ini");
        EXPECT_EQ(ReadRest(file.get()), "the user's");
        // This open shares everything and asks only to write, so its failure must come from what
        // the held handle refuses to share. The rename below needs delete access and fails for the
        // same reason.
        UniqueHandle writer(CreateFileA((user + "data.ini").c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        EXPECT_FALSE(writer) << "written while held";
        EXPECT_FALSE(MoveFileA((user + "data.ini").c_str(), (user + "moved.ini").c_str()))
            << "renamed while held";
    }
    CreateDirectoryA((user + "folder.ini").c_str(), nullptr);
    EXPECT_EQ(ErrorOf([&] { folder.OpenFileToRead("missing.ini"); }), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ErrorOf([&] { folder.OpenFileToRead("folder.ini"); }), ERROR_ACCESS_DENIED);
    // The name is judged before the file is looked for: `..\outside\Settings.ini` leads to an
    // existing file, yet the error is about the name. Both kinds of slash count as separators.
    for (const char* name : {"", ".", "..", "..\\outside\\Settings.ini", "sub/Settings.ini"})
        EXPECT_EQ(ErrorOf([&] { folder.OpenFileToRead(name); }), ERROR_INVALID_NAME) << name;
}

TEST_F(LinkFreeFolderTest, ALinkAtAnyLevelOfTheFolderIsRefusedBeforeAnythingIsDone) {
    // With no kind of link available the loops below would run zero times and the test would pass
    // without checking anything.
    ASSERT_FALSE(LinkKindsMadeHere().empty());
    struct Case {
        const char* what;
        std::string link, target, folder; // the link made, and the folder then asked for
    };
    // If the links were followed, the first case would write to `outside`, the second to
    // `outside\inner`, and the third would make `outside\new` when creating.
    // ExpectOutsideUntouched looks at all three places.
    const Case cases[] = {
        {"the folder itself", user + "Product", outside, user + "Product"},
        {"a level above it", user + "Roaming", outside, user + "Roaming\\inner"},
        {"a level above a missing one", user + "Roaming", outside, user + "Roaming\\new\\Product"},
    };
    for (LinkKind kind : LinkKindsMadeHere()) {
        for (const Case& c : cases) {
            const std::string what = std::string(Describe(kind)) + " at " + c.what;
            ASSERT_TRUE(MakeLink(kind, c.link, c.target)) << what;
            for (bool create : {true, false}) {
                // Construction and writing share one call, so the refusal may come from either;
                // what counts is the error and that nothing outside has changed.
                EXPECT_EQ(
                    ErrorOf([&] { LinkFreeFolder(c.folder, create).WriteNewFile("Settings.ini", "x"); }),
                    static_cast<int32_t>(links::kErrorStoppedOnLink))
                    << what << (create ? ", creating" : "");
            }
            ExpectOutsideUntouched(what);
            // The same link names are used again by later cases and kinds, so a link left behind
            // would spoil them; the test stops here instead.
            ASSERT_TRUE(RemoveMadeLink(kind, c.link)) << what;
        }
    }
}

TEST_F(LinkFreeFolderTest, ALinkAtTheFilesNameIsRefusedAndWhatItLeadsToStays) {
    ASSERT_FALSE(LinkKindsMadeHere().empty());
    for (LinkKind kind : LinkKindsMadeHere()) {
        const std::string what = Describe(kind);
        ASSERT_TRUE(MakeLink(kind, user + "Settings.ini", outside + "\\Settings.ini")) << what;
        // The folder itself holds no link on its way, so opening it succeeds and the refusals
        // below are due to the file's name alone. Force does not get past them.
        LinkFreeFolder folder(user, false);
        EXPECT_EQ(ErrorOf([&] { folder.WriteNewFile("Settings.ini", "x", true); }),
                  static_cast<int32_t>(links::kErrorStoppedOnLink))
            << what;
        EXPECT_EQ(ErrorOf([&] { folder.RemoveFile("Settings.ini", true); }),
                  static_cast<int32_t>(links::kErrorStoppedOnLink))
            << what;
        EXPECT_EQ(ErrorOf([&] { folder.OpenFileToRead("Settings.ini"); }),
                  static_cast<int32_t>(links::kErrorStoppedOnLink))
            << what;
        ExpectOutsideUntouched(what);
        ASSERT_TRUE(RemoveMadeLink(kind, user + "Settings.ini")) << what;
    }
}

// A second name of a file is no link, and its handle lies where it was opened, but the file's
// other name may be in a folder the user cannot read.
TEST_F(LinkFreeFolderTest, AFileWithAnotherNameIsNotOpenedToRead) {
    // Removing such a name is allowed, as the test of RemoveFile shows, but reading through it is
    // refused with the same error as a link.
    ASSERT_TRUE(MakeHardLink(user + "data.ini", outside + "\\Settings.ini"));
    LinkFreeFolder folder(user, false);
    EXPECT_EQ(ErrorOf([&] { folder.OpenFileToRead("data.ini"); }),
              static_cast<int32_t>(links::kErrorStoppedOnLink));
    ExpectOutsideUntouched("a hard link read");
}

TEST_F(LinkFreeFolderTest, OnlyAFullPathAndAPlainNameAreTaken) {
    // Without `create` a missing folder is an error, and the failed attempt must not leave the
    // folder behind.
    EXPECT_EQ(ErrorOf([&] { LinkFreeFolder(user + "missing", false); }), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(Exists(user + "missing"));
    WriteBytes(user + "file", "a file where a folder should be");
    EXPECT_EQ(ErrorOf([&] { LinkFreeFolder(user + "file", false); }), ERROR_DIRECTORY);
    // Creation is asked for, so the error cannot stem from a missing folder. Refused are a path
    // without a root, one without a drive, and the device and long-path prefixes.
    for (const char* relative : {"relative\\folder", "\\rootless", "\\\\.\\C:\\device", "\\\\?\\C:\\long"})
        EXPECT_EQ(ErrorOf([&] { LinkFreeFolder(relative, true); }), ERROR_BAD_PATHNAME) << relative;
    // Resolved, this path would be `b` beside the user's folder: one `..` undoes `a`, the next
    // leaves `user`. It is refused, not resolved.
    EXPECT_EQ(ErrorOf([&] { LinkFreeFolder(user + "a\\..\\..\\b", true); }), ERROR_INVALID_NAME);
    LinkFreeFolder folder(user, false);
    for (const char* name : {"", ".", "..", "..\\Settings.ini", "sub\\Settings.ini", "sub/Settings.ini"})
        EXPECT_EQ(ErrorOf([&] { folder.WriteNewFile(name, "x"); }), ERROR_INVALID_NAME) << name;
    ExpectOutsideUntouched("names");
}

} // namespace
