// The extraction folder made anew for each library cabinet: what stood there is gone, the
// access list is the one set, and the folder cannot be renamed away while it is held.
#include "TestSupport.h"
#include "modDeclarate.h"
#include "modInstalacion.h"
#include "platform/PrivateFolder.h"

#include <sddl.h>

#include <cstdio>

#include <gtest/gtest.h>

namespace {

class WorkFolderTest : public ::testing::Test {
  protected:
    TempFolder temp;
    const std::string folder = temp / "extract";

    bool Renamed() {
        const std::string elsewhere = temp / "elsewhere";
        if (!MoveFileA(folder.c_str(), elsewhere.c_str())) return false;
        MoveFileA(elsewhere.c_str(), folder.c_str());
        return true;
    }
};

TEST_F(WorkFolderTest, RemovesWhatWasThereAndHoldsTheNewFolder) {
    for (const char* given : {"extract", "extract\\"}) {
        CreateDirectoryA(folder.c_str(), nullptr);
        WriteBytes(folder + "\\Planted.dll", "planted");
        CreateDirectoryA((folder + "\\sub").c_str(), nullptr);
        {
            UniqueHandle held = modInstalacion::MakeWorkFolder(temp / given);
            ASSERT_TRUE(held) << given;
            EXPECT_EQ(FileNames(folder + "\\"), std::vector<std::string>{}) << given;
            EXPECT_FALSE(Renamed()) << given << ": renamed while held";
            EXPECT_FALSE(RemoveDirectoryA(folder.c_str())) << given << ": removed while held";
        }
        EXPECT_TRUE(Renamed()) << given << ": once let go, it is an ordinary folder";
        EXPECT_TRUE(RemoveDirectoryA(folder.c_str())) << given;
    }
}

// The access list in the platform's own form and back: what the folder is given.
std::string AsThePlatformReadsIt(const char* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return "refused";
    char* text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1,
                                                         DACL_SECURITY_INFORMATION, &text, nullptr);
    std::string back = text ? text : "";
    LocalFree(text);
    LocalFree(descriptor);
    return back;
}

bool UnderWine() {
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

TEST_F(WorkFolderTest, SetsAnAccessListThatLetsOnlyAdministratorsAndTheSystemWrite) {
    EXPECT_EQ(AsThePlatformReadsIt(privatefolder::kAccess), privatefolder::kAccess);
    UniqueHandle held = modInstalacion::MakeWorkFolder(folder);
    ASSERT_TRUE(held);
    const std::string readBack = privatefolder::Access(folder);
    std::printf("access list read back from the folder: %s\n", readBack.c_str());
    RecordProperty("readBack", readBack);
    // Wine (8) takes the list and keeps none: it reports one made from the Unix permissions.
    if (!UnderWine()) {
        EXPECT_EQ(readBack, privatefolder::kAccess);
    }
}

TEST_F(WorkFolderTest, AFolderThatCannotBeRemovedIsNotUsed) {
    CreateDirectoryA(folder.c_str(), nullptr);
    WriteBytes(folder + "\\Planted.dll", "planted");
    // Held open by another program, without leave to delete it.
    UniqueHandle planted(CreateFileA((folder + "\\Planted.dll").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(planted);
    modDeclarate::SuppressErrors = true; // as during the installation step
    EXPECT_FALSE(modInstalacion::MakeWorkFolder(folder));
    modDeclarate::SuppressErrors = false;
}

} // namespace
