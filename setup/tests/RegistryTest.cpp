#include "TestSupport.h"
#include "platform/Win32Handles.h"
#include "modRegistry.h"

#include <gtest/gtest.h>

namespace {

const std::string kBase = "SOFTWARE\\QvSetupTests-" + std::to_string(GetCurrentProcessId());

// Raw value bytes and type as stored in one registry view.
bool ReadRaw(REGSAM view, const std::string& subKey, const char* name, std::string& bytes, DWORD& type) {
    UniqueRegKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, KEY_QUERY_VALUE | view, key.out()) !=
        ERROR_SUCCESS)
        return false;
    char data[256];
    DWORD size = sizeof data;
    if (RegQueryValueExA(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
        ERROR_SUCCESS)
        return false;
    bytes.assign(data, size);
    return true;
}

class RegistryTest : public ::testing::Test {
  protected:
    void TearDown() override { DeleteBase(); }
    static void DeleteBase() {
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            UniqueRegKey key;
            if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kBase.c_str(), 0, KEY_ALL_ACCESS | view, key.out()) ==
                ERROR_SUCCESS) {
                RegDeleteTreeA(key.get(), nullptr);
                key.reset();
                RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kBase.c_str(), view, 0);
            }
        }
    }
};

TEST_F(RegistryTest, WriteStringStoresTheTextAndItsNulInThe32BitView) {
    std::string subKey = kBase + "\\Deep\\Er";
    const std::pair<const char*, std::string> cases[] = {
        {"Three", std::string("abc\0", 4)},
        {"Empty", std::string("\0", 1)},
        {"Accent", std::string("\xE9t\xE9\0", 4)},
    };
    for (const auto& [name, stored] : cases)
        modRegistry::RegWriteString(subKey, name, stored.substr(0, stored.size() - 1));

    for (const auto& [name, stored] : cases) {
        std::string bytes;
        DWORD type = 0;
        ASSERT_TRUE(ReadRaw(KEY_WOW64_32KEY, subKey, name, bytes, type)) << name;
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << name;
        EXPECT_EQ(bytes, stored) << name;
        EXPECT_FALSE(ReadRaw(KEY_WOW64_64KEY, subKey, name, bytes, type))
            << name << " leaked to the 64-bit view";
    }
}

TEST_F(RegistryTest, WriteStringReplacesAnExistingValue) {
    modRegistry::RegWriteString(kBase, "Value", "first and longer");
    modRegistry::RegWriteString(kBase, "Value", "2nd");
    std::string bytes;
    DWORD type = 0;
    ASSERT_TRUE(ReadRaw(KEY_WOW64_32KEY, kBase, "Value", bytes, type));
    EXPECT_EQ(bytes, std::string("2nd\0", 4));
}

TEST_F(RegistryTest, KeyExistsLooksInThe32BitView) {
    EXPECT_FALSE(modRegistry::RegKeyExists(HKEY_LOCAL_MACHINE, kBase));
    modRegistry::RegWriteString(kBase + "\\Sub", "v", "x");
    EXPECT_TRUE(modRegistry::RegKeyExists(HKEY_LOCAL_MACHINE, kBase));
    EXPECT_TRUE(modRegistry::RegKeyExists(HKEY_LOCAL_MACHINE, kBase + "\\Sub"));
    EXPECT_FALSE(modRegistry::RegKeyExists(HKEY_LOCAL_MACHINE, kBase + "\\Missing"));
}

TEST_F(RegistryTest, ReadStringTellsAMissingValueFromAnEmptyOne) {
    modRegistry::RegWriteString(kBase, "Text", "C:\\a b\\x.exe 'P' 'C:\\d'");
    modRegistry::RegWriteString(kBase, "Empty", "");
    EXPECT_EQ(modRegistry::RegReadString(kBase, "Text"), "C:\\a b\\x.exe 'P' 'C:\\d'");
    EXPECT_EQ(modRegistry::RegReadString(kBase, "Empty"), "");
    EXPECT_EQ(modRegistry::RegReadString(kBase, "Missing"), std::nullopt);
    EXPECT_EQ(modRegistry::RegReadString(kBase + "\\NoKey", "Text"), std::nullopt);
}

TEST_F(RegistryTest, ReadStringTakesTextValuesOnlyAndOnlyFromThe32BitView) {
    UniqueRegKey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kBase.c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, key.out(), nullptr),
              ERROR_SUCCESS);
    DWORD number = 7;
    RegSetValueExA(key.get(), "Number", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), sizeof number);
    RegSetValueExA(key.get(), "Expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>("%TEMP%\\x"), 9);
    RegSetValueExA(key.get(), "NoNul", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3);
    key.reset();
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kBase.c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, key.out(), nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key.get(), "Only64", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);

    EXPECT_EQ(modRegistry::RegReadString(kBase, "Number"), std::nullopt);
    EXPECT_EQ(modRegistry::RegReadString(kBase, "Expand"), "%TEMP%\\x");
    EXPECT_EQ(modRegistry::RegReadString(kBase, "NoNul"), "abc");
    EXPECT_EQ(modRegistry::RegReadString(kBase, "Only64"), std::nullopt);
}

TEST_F(RegistryTest, DeleteKeyLeavesAKeyThatHasSubKeys) {
    modRegistry::RegWriteString(kBase + "\\Parent\\Child", "v", "x");
    EXPECT_FALSE(modRegistry::RegDeleteKey(kBase + "\\Parent"));
    EXPECT_TRUE(modRegistry::RegKeyExists(HKEY_LOCAL_MACHINE, kBase + "\\Parent\\Child"));
    EXPECT_TRUE(modRegistry::RegDeleteKey(kBase + "\\Parent\\Child"));
    EXPECT_TRUE(modRegistry::RegDeleteKey(kBase + "\\Parent"));
    EXPECT_FALSE(modRegistry::RegKeyExists(HKEY_LOCAL_MACHINE, kBase + "\\Parent"));
    EXPECT_FALSE(modRegistry::RegDeleteKey(kBase + "\\Parent"));
}

} // namespace
