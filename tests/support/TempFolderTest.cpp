#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using testsupport::TempFolder;

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsEmptyFolder(const std::string& path) {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool empty = true;
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..") empty = false;
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return empty;
}

// The name the next folder would get: the same stem and process, the number after this one's.
std::string NextName(const std::string& path) {
    const size_t dash = path.rfind('-');
    return path.substr(0, dash + 1) + std::to_string(std::stoi(path.substr(dash + 1)) + 1);
}

TEST(TempFolder, AFolderLeftUnderTheNextNameIsNeitherReusedNorTouched) {
    TempFolder first("qv-claim-");
    // What an earlier process with the same id left behind, as Wine hands ids out again.
    const std::string leftover = NextName(first.path());
    ASSERT_TRUE(CreateDirectoryA(leftover.c_str(), nullptr));
    std::ofstream(leftover + "\\earlier.txt") << "an earlier run's file";
    {
        TempFolder second("qv-claim-");
        EXPECT_NE(second.path(), leftover);
        EXPECT_TRUE(IsEmptyFolder(second.path()));
    }
    std::ifstream earlier(leftover + "\\earlier.txt");
    std::string text;
    std::getline(earlier, text);
    EXPECT_EQ(text, "an earlier run's file");
    earlier.close();
    testsupport::RemoveTree(leftover);
}

TEST(TempFolder, ItsContentGoesWithIt) {
    std::string path;
    {
        TempFolder folder;
        path = folder.path();
        ASSERT_TRUE(CreateDirectoryA((folder / "inner").c_str(), nullptr));
        std::ofstream(folder / "inner\\file.txt") << "x";
        std::ofstream(folder / "read-only.txt") << "x";
        SetFileAttributesA((folder / "read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    }
    EXPECT_FALSE(IsFolder(path));
}

TEST(TempFolder, AFolderThatCannotBeMadeIsAnErrorThatNamesIt) {
    try {
        testsupport::ClaimFolder("C:\\qv no such parent\\", "qv-claim-");
        FAIL() << "a folder in a missing parent was claimed";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("C:\\qv no such parent\\qv-claim-"), std::string::npos)
            << e.what();
    }
}

} // namespace
