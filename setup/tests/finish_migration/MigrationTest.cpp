// The migration on the machine: a predecessor's entry, folder and shortcuts.
#include "MachineFolders.h"
#include "TestSupport.h"
#include "platform/FileSystem.h"
#include "platform/Win32Handles.h"
#include "modDeclarate.h"
#include "modFinalizacion.h"
#include "modMigracion.h"
#include "modRegistry.h"
#include "modSystem.h"

#include <gtest/gtest.h>

namespace {

const std::string kCustovel = "Custovel .Net";
const std::string kTillaro = "Tillaro .Net";

std::string UninstallCommand(const std::string& product, const std::string& folder) {
    return "C:\\WINDOWS\\system32\\QtvUninstall.exe '" + product + "' '" + folder + "'";
}

std::string WithoutFinalBackslash(const std::string& path) {
    return path.ends_with('\\') ? path.substr(0, path.size() - 1) : path;
}

class MigrationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProgramState();
        modDeclarate::SetupConfig.AppName = "Horvane Lite EU";
        ClearPredecessors();
        CreateDirectoryA(install.c_str(), nullptr);
        CreateDirectoryA(old.c_str(), nullptr);
    }
    void TearDown() override {
        ClearPredecessors();
        ResetProgramState();
    }

    static void ClearPredecessors() {
        for (const std::string& product : {kCustovel, kTillaro}) {
            DeleteUninstallKey(product);
            RemovePath(modFinalizacion::CommonProgramsFolder() + product);
            RemovePath(modFinalizacion::DesktopFolder() + product + ".lnk");
            RemovePath(modFinalizacion::QuickLaunchFolder() + product + ".lnk");
        }
        RemovePath(ProgramFilesOld());
    }
    static std::string ProgramFilesOld() { return modSystem::ProgramFilesDirectory() + kCustovel; }

    // The predecessor's entry with `command`, and its three kinds of shortcut.
    static void InstallPredecessor(const std::string& product, const std::string& command) {
        modRegistry::RegWriteString(UninstallKey(product), "UninstallString", command);
        modSystem::CreateDirectory(modFinalizacion::CommonProgramsFolder() + product);
        WriteBytes(modFinalizacion::CommonProgramsFolder() + product + "\\" + product + ".lnk", "link");
        WriteBytes(modFinalizacion::DesktopFolder() + product + ".lnk", "link");
        modSystem::CreateDirectory(modFinalizacion::QuickLaunchFolder());
        WriteBytes(modFinalizacion::QuickLaunchFolder() + product + ".lnk", "link");
    }

    static bool KeyExists(const std::string& product) {
        return modRegistry::RegKeyExists(HKEY_LOCAL_MACHINE, UninstallKey(product));
    }
    // Which of the Start-menu folder, desktop and Quick Launch shortcuts are there.
    static std::string Shortcuts(const std::string& product) {
        std::string present;
        if (fso::FolderExists(modFinalizacion::CommonProgramsFolder() + product)) present += "S";
        if (fso::FileExists(modFinalizacion::DesktopFolder() + product + ".lnk")) present += "D";
        if (fso::FileExists(modFinalizacion::QuickLaunchFolder() + product + ".lnk")) present += "Q";
        return present;
    }

    BoxRecorder recorder;
    TempFolder temp;
    std::string install = temp / "New Product\\";
    std::string old = temp / kCustovel;
};

TEST_F(MigrationTest, DataFilesTakenOverAndTheOldInstallationRemoved) {
    // The folder of the command in its documented example form.
    std::string oldFolder = ProgramFilesOld();
    ASSERT_TRUE(modSystem::CreateDirectory(oldFolder + "\\sub"));
    const std::pair<const char*, const char*> oldFiles[] = {
        {"DATA.MDB", "data"},    {"setup.ini", "setup"},
        {"x.cop", "cop"},        {"INI", "bare"},
        {"readme.txt", "text"},  {"DefaultSettings.ini", "old settings"},
        {"ro.mdb", "read-only"}, {"sub\\data.mdb", "in a sub-folder"},
    };
    for (const auto& [name, content] : oldFiles)
        WriteBytes(oldFolder + "\\" + name, content);
    SetFileAttributesA((oldFolder + "\\ro.mdb").c_str(), FILE_ATTRIBUTE_READONLY);
    WriteBytes(install + "DefaultSettings.ini", "[Language]\r\nLanguage=es\r\n");
    InstallPredecessor(kCustovel, UninstallCommand(kCustovel, "C:\\Program Files\\" + kCustovel));
    ASSERT_EQ(WithoutFinalBackslash(modSystem::ProgramFilesDirectory()), "C:\\Program Files");

    modMigracion::MigratePreviousProductInto(install);

    EXPECT_EQ(FileNames(install), (std::vector<std::string>{"DATA.MDB", "DefaultSettings.ini", "INI",
                                                            "ro.mdb", "setup.ini", "x.cop"}));
    EXPECT_EQ(ReadBytes(install + "DATA.MDB"), "data");
    EXPECT_EQ(ReadBytes(install + "INI"), "bare");
    EXPECT_EQ(ReadBytes(install + "DefaultSettings.ini"), "old settings");
    EXPECT_FALSE(fso::FolderExists(oldFolder));
    EXPECT_EQ(Shortcuts(kCustovel), "");
    EXPECT_FALSE(KeyExists(kCustovel));
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(MigrationTest, ThePredecessorFollowsTheExactApplicationName) {
    std::string tillaroFolder = temp / kTillaro;
    CreateDirectoryA(tillaroFolder.c_str(), nullptr);
    WriteBytes(tillaroFolder + "\\tillaro.mdb", "t");
    WriteBytes(old + "\\custovel.mdb", "c");
    InstallPredecessor(kTillaro, UninstallCommand(kTillaro, tillaroFolder));
    InstallPredecessor(kCustovel, UninstallCommand(kCustovel, old));

    modDeclarate::SetupConfig.AppName = "Horvane Pro EU";
    EXPECT_TRUE(modMigracion::IsPreviousProductInstalled());
    modMigracion::MigratePreviousProductInto(install);
    EXPECT_EQ(FileNames(install), std::vector<std::string>{"tillaro.mdb"});
    EXPECT_FALSE(KeyExists(kTillaro));
    EXPECT_EQ(Shortcuts(kTillaro), "");
    EXPECT_TRUE(KeyExists(kCustovel));
    EXPECT_EQ(Shortcuts(kCustovel), "SDQ");

    modDeclarate::SetupConfig.AppName = "horvane pro eu";
    EXPECT_TRUE(modMigracion::IsPreviousProductInstalled());
    modMigracion::MigratePreviousProductInto(install);
    EXPECT_EQ(FileNames(install), (std::vector<std::string>{"custovel.mdb", "tillaro.mdb"}));
    EXPECT_FALSE(KeyExists(kCustovel));
    EXPECT_FALSE(modMigracion::IsPreviousProductInstalled());
}

TEST_F(MigrationTest, WithoutAnUninstallCommandNothingIsTouched) {
    WriteBytes(old + "\\data.mdb", "d");
    InstallPredecessor(kCustovel, UninstallCommand(kCustovel, old));
    UniqueRegKey key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, UninstallKey(kCustovel).c_str(), 0,
                            KEY_SET_VALUE | KEY_WOW64_32KEY, key.out()),
              ERROR_SUCCESS);
    RegDeleteValueA(key.get(), "UninstallString");
    modRegistry::RegWriteString(UninstallKey(kCustovel), "DisplayName", kCustovel);

    modMigracion::MigratePreviousProductInto(install);

    EXPECT_TRUE(FileNames(install).empty());
    EXPECT_TRUE(fso::FileExists(old + "\\data.mdb"));
    EXPECT_EQ(Shortcuts(kCustovel), "SDQ");
    EXPECT_TRUE(KeyExists(kCustovel));
}

TEST_F(MigrationTest, WithoutTheOldFolderOnlyTheEntryGoes) {
    const std::string commands[] = {
        UninstallCommand(kCustovel, temp / "gone"),
        "C:\\WINDOWS\\system32\\QtvUninstall.exe", // no quotes: ...QtvUninstall.ex\, not there
    };
    for (const std::string& command : commands) {
        InstallPredecessor(kCustovel, command);
        modMigracion::MigratePreviousProductInto(install);
        EXPECT_TRUE(FileNames(install).empty()) << command;
        EXPECT_EQ(Shortcuts(kCustovel), "SDQ") << command;
        EXPECT_FALSE(KeyExists(kCustovel)) << command;
    }
}

// The command is taken as the shell object's RegRead gives it as text: a REG_EXPAND_SZ
// command counts like a REG_SZ one; a number gives a folder that is no full path, and
// the types read as arrays give no command. Nothing is touched then, and the entry stays.
TEST_F(MigrationTest, TheCommandIsReadAsRegReadGivesIt) {
    const std::string command = UninstallCommand(kCustovel, old);
    const uint32_t seven = 7;
    struct Case {
        const char* what;
        DWORD type;
        std::string data;
        bool takenOver;
    };
    const Case cases[] = {
        {"number", REG_DWORD, std::string(reinterpret_cast<const char*>(&seven), 4), false},
        {"binary", REG_BINARY, command, false},
        {"string list", REG_MULTI_SZ, command + std::string(2, '\0'), false},
        {"expandable string", REG_EXPAND_SZ, command + '\0', true}, // last: it takes the folder over
    };
    WriteBytes(old + "\\data.mdb", "d");
    for (const Case& c : cases) {
        InstallPredecessor(kCustovel, "");
        UniqueRegKey key;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, UninstallKey(kCustovel).c_str(), 0,
                                KEY_SET_VALUE | KEY_WOW64_32KEY, key.out()),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key.get(), "UninstallString", 0, c.type,
                                 reinterpret_cast<const BYTE*>(c.data.data()), DWORD(c.data.size())),
                  ERROR_SUCCESS);
        key.reset();

        modMigracion::MigratePreviousProductInto(install);

        EXPECT_EQ(FileNames(install).size(), c.takenOver ? 1u : 0u) << c.what;
        EXPECT_EQ(fso::FolderExists(old), !c.takenOver) << c.what;
        EXPECT_EQ(Shortcuts(kCustovel), c.takenOver ? "" : "SDQ") << c.what;
        EXPECT_EQ(KeyExists(kCustovel), !c.takenOver) << c.what;
    }
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(MigrationTest, AReadOnlyQuickLaunchShortcutStopsBeforeTheEntry) {
    WriteBytes(old + "\\data.mdb", "d");
    InstallPredecessor(kCustovel, UninstallCommand(kCustovel, old));
    std::string quickLaunchLink = modFinalizacion::QuickLaunchFolder() + kCustovel + ".lnk";
    SetFileAttributesA(quickLaunchLink.c_str(), FILE_ATTRIBUTE_READONLY);

    modMigracion::MigratePreviousProductInto(install);

    EXPECT_EQ(FileNames(install), std::vector<std::string>{"data.mdb"});
    EXPECT_FALSE(fso::FolderExists(old));
    EXPECT_EQ(Shortcuts(kCustovel), "Q");
    EXPECT_TRUE(KeyExists(kCustovel));
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(MigrationTest, AFailedCopyStopsTheMigration) {
    WriteBytes(old + "\\setup.ini", "old");
    WriteBytes(install + "setup.ini", "new, read-only");
    SetFileAttributesA((install + "setup.ini").c_str(), FILE_ATTRIBUTE_READONLY);
    InstallPredecessor(kCustovel, UninstallCommand(kCustovel, old));

    modMigracion::MigratePreviousProductInto(install);

    EXPECT_EQ(ReadBytes(install + "setup.ini"), "new, read-only");
    EXPECT_TRUE(fso::FileExists(old + "\\setup.ini"));
    EXPECT_EQ(Shortcuts(kCustovel), "SDQ");
    EXPECT_TRUE(KeyExists(kCustovel));
}

TEST_F(MigrationTest, AnEntryWithSubKeysStays) {
    InstallPredecessor(kCustovel, UninstallCommand(kCustovel, old));
    modRegistry::RegWriteString(UninstallKey(kCustovel) + "\\Extra", "v", "x");
    modMigracion::MigratePreviousProductInto(install);
    EXPECT_FALSE(fso::FolderExists(old));
    EXPECT_EQ(Shortcuts(kCustovel), "");
    EXPECT_TRUE(KeyExists(kCustovel));
}

// An entry naming a folder that is not the predecessor's alone: nothing is copied
// from it, nothing is removed, and the entry stays.
TEST_F(MigrationTest, ProtectedFoldersAreLeftAlone) {
    char windows[MAX_PATH];
    std::string windowsFolder(windows, GetWindowsDirectoryA(windows, MAX_PATH));
    WriteBytes(install + "keep.ini", "kept");
    WriteBytes(temp / "above.ini", "above the installation");
    WriteBytes(temp / "a file", "not a folder");
    const std::pair<const char*, std::string> cases[] = {
        {"drive root", "C:"},
        {"Windows folder", windowsFolder},
        {"system folder", WithoutFinalBackslash(modSystem::SystemDirectory())},
        {"Program Files", WithoutFinalBackslash(modSystem::ProgramFilesDirectory())},
        {"new installation folder", WithoutFinalBackslash(install)},
        {"above the installation folder", temp.path()},
        {"a file", temp / "a file"},
    };
    for (const auto& [what, folder] : cases) {
        InstallPredecessor(kCustovel, UninstallCommand(kCustovel, folder));
        modMigracion::MigratePreviousProductInto(install);
        EXPECT_EQ(FileNames(install), std::vector<std::string>{"keep.ini"}) << what;
        EXPECT_EQ(ReadBytes(install + "keep.ini"), "kept") << what;
        EXPECT_TRUE(fso::FolderExists(folder) || fso::FileExists(folder)) << what;
        EXPECT_EQ(Shortcuts(kCustovel), "SDQ") << what;
        EXPECT_TRUE(KeyExists(kCustovel)) << what;
    }
    EXPECT_TRUE(fso::FileExists(temp / "above.ini"));
}

TEST_F(MigrationTest, InstalledMeansTheEntryCanBeOpened) {
    EXPECT_FALSE(modMigracion::IsPreviousProductInstalled());
    modRegistry::RegWriteString(UninstallKey(kCustovel), "DisplayName", kCustovel);
    EXPECT_TRUE(modMigracion::IsPreviousProductInstalled());
    modDeclarate::SetupConfig.AppName = "Horvane Pro EU";
    EXPECT_FALSE(modMigracion::IsPreviousProductInstalled());
}

} // namespace
