// The migration's rules on plain data.
#include "modMigracion.h"

#include <gtest/gtest.h>

namespace {

using modMigracion::OldFolderFacts;
using modMigracion::OldFolderVerdict;

TEST(MigrationRules, PredecessorByExactName) {
    EXPECT_EQ(modMigracion::PredecessorName("Horvane Pro EU"), "Tillaro .Net");
    for (const char* other : {"horvane pro eu", "Horvane Pro EU ", "Horvane Lite EU", ""})
        EXPECT_EQ(modMigracion::PredecessorName(other), "Custovel .Net") << other;
    EXPECT_EQ(modMigracion::PredecessorUninstallKey("Custovel .Net"),
              "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Custovel .Net");
}

TEST(MigrationRules, OldFolderFromTheUninstallCommand) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\WINDOWS\\system32\\QtvUninstall.exe 'Custovel .Net' 'C:\\Program Files\\Custovel .Net'",
         "C:\\Program Files\\Custovel .Net\\"},
        {"C:\\Windows\\SysWOW64\\QtvUninstall.exe 'E-Name' 'E:'", "E:\\"},
        // Without quotes: the whole command less its last character.
        {"C:\\WINDOWS\\system32\\QtvUninstall.exe", "C:\\WINDOWS\\system32\\QtvUninstall.ex\\"},
        {"x", "\\"},
        {"'", "\\"},
    };
    for (const auto& [command, folder] : cases)
        EXPECT_EQ(modMigracion::OldFolderFromCommand(command), folder) << command;
    EXPECT_EQ(modMigracion::OldFolderFromCommand(""), std::nullopt);
}

TEST(MigrationRules, DataFilesByExtension) {
    for (const char* name : {"DATA.MDB", "setup.ini", "x.cop", "INI", "mdb", "a.b.Cop"})
        EXPECT_TRUE(modMigracion::IsDataFile(name)) << name;
    for (const char* name : {"readme.txt", "data.mdb.bak", "ini.txt", "x.copy", "mdbx"})
        EXPECT_FALSE(modMigracion::IsDataFile(name)) << name;
}

// The protected folders of a machine with the new installation in
// C:\Program Files\New Product.
const modMigracion::ProtectedFolders kProtected = {
    {"C:\\Program Files", "C:\\Program Files (x86)", "C:\\Windows\\System32",
     "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs", "C:\\Users\\Ana\\Desktop",
     "C:\\Users\\Ana\\AppData\\Roaming", "C:\\Users\\Ana", "C:\\Program Files\\New Product"},
    {"C:\\Windows"},
};

OldFolderFacts Folder(const std::string& path, const std::string& fullPath) {
    return {path, fullPath, true, true, false};
}

TEST(MigrationRules, WhichOldFolderMayBeRemoved) {
    const std::pair<OldFolderFacts, OldFolderVerdict> cases[] = {
        {Folder("C:\\Program Files\\Custovel .Net\\", "C:\\Program Files\\Custovel .Net"),
         OldFolderVerdict::Remove},
        {Folder("D:\\Apps\\Custovel\\", "D:\\Apps\\Custovel"), OldFolderVerdict::Remove},
        {Folder("\\\\server\\share\\Custovel\\", "\\\\server\\share\\Custovel"), OldFolderVerdict::Remove},
        {Folder("C:\\Program Files\\New Product\\Old\\", "C:\\Program Files\\New Product\\Old"),
         OldFolderVerdict::Remove},
        {Folder("C:\\Users\\Ana\\Desktop\\Custovel\\", "C:\\Users\\Ana\\Desktop\\Custovel"),
         OldFolderVerdict::Remove},
        {{"C:\\Nothing\\", "C:\\Nothing", false, false, false}, OldFolderVerdict::Missing},
        // Roots of drives and shares, and device paths.
        {Folder("C:\\", "C:"), OldFolderVerdict::Refuse},
        {Folder("E:\\", "E:"), OldFolderVerdict::Refuse},
        {Folder("\\\\server\\share\\", "\\\\server\\share"), OldFolderVerdict::Refuse},
        {Folder("\\\\server\\", "\\\\server"), OldFolderVerdict::Refuse},
        {Folder("\\\\?\\C:\\Custovel\\", "\\\\?\\C:\\Custovel"), OldFolderVerdict::Refuse},
        {Folder("\\\\.\\C:\\Custovel\\", "\\\\.\\C:\\Custovel"), OldFolderVerdict::Refuse},
        // The system's folders, in any case, and the folders above them.
        {Folder("C:\\WINDOWS\\", "C:\\WINDOWS"), OldFolderVerdict::Refuse},
        {Folder("c:\\windows\\system32\\", "c:\\windows\\system32"), OldFolderVerdict::Refuse},
        {Folder("C:\\Windows\\Temp\\Custovel\\", "C:\\Windows\\Temp\\Custovel"), OldFolderVerdict::Refuse},
        {Folder("C:\\Program Files\\", "C:\\Program Files"), OldFolderVerdict::Refuse},
        {Folder("C:\\PROGRA~2\\", "C:\\Program Files (x86)"), OldFolderVerdict::Refuse},
        {Folder("C:\\ProgramData\\Microsoft\\", "C:\\ProgramData\\Microsoft"), OldFolderVerdict::Refuse},
        {Folder("C:\\Users\\Ana\\AppData\\Roaming\\", "C:\\Users\\Ana\\AppData\\Roaming"),
         OldFolderVerdict::Refuse},
        {Folder("C:\\Users\\", "C:\\Users"), OldFolderVerdict::Refuse},
        // The new installation folder and the folders above it.
        {Folder("C:\\Program Files\\New Product\\", "C:\\Program Files\\New Product"),
         OldFolderVerdict::Refuse},
        {Folder("c:\\program files\\new product\\", "c:\\program files\\new product"),
         OldFolderVerdict::Refuse},
        // Not a real folder, or not a full path.
        {{"C:\\Apps\\Custovel\\", "C:\\Apps\\Custovel", true, false, false}, OldFolderVerdict::Refuse},
        {{"C:\\Apps\\Custovel\\", "C:\\Apps\\Custovel", true, true, true}, OldFolderVerdict::Refuse},
        {Folder("Custovel\\", "C:\\Current\\Custovel"), OldFolderVerdict::Refuse},
        {Folder("\\Custovel\\", "C:\\Custovel"), OldFolderVerdict::Refuse},
        {Folder("C:Custovel\\", "C:\\Current\\Custovel"), OldFolderVerdict::Refuse},
    };
    for (const auto& [facts, verdict] : cases)
        EXPECT_EQ(modMigracion::JudgeOldFolder(facts, kProtected), verdict) << facts.path;
}

} // namespace
