#include "TestSupport.h"
#include "platform/Win32Handles.h"
#include "modRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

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

TEST_F(RegistryTest, ReadTextTellsAMissingValueFromAnEmptyOne) {
    modRegistry::RegWriteString(kBase, "Text", "C:\\a b\\x.exe 'P' 'C:\\d'");
    modRegistry::RegWriteString(kBase, "Empty", "");
    EXPECT_EQ(modRegistry::RegReadText(kBase, "Text"), "C:\\a b\\x.exe 'P' 'C:\\d'");
    EXPECT_EQ(modRegistry::RegReadText(kBase, "Empty"), "");
    EXPECT_EQ(modRegistry::RegReadText(kBase, "Missing"), std::nullopt);
    EXPECT_EQ(modRegistry::RegReadText(kBase + "\\NoKey", "Text"), std::nullopt);
}

// Each type as the shell object's RegRead gives it, taken as text: strings as stored,
// a number as its signed decimal text; arrays and types it does not read are no text.
TEST_F(RegistryTest, ReadTextGivesEachTypeAsRegReadDoesAndOnlyFromThe32BitView) {
    const uint32_t seven = 7, minusOne = 0xFFFFFFFF;
    const uint64_t wide = 5;
    struct Case {
        const char* name;
        DWORD type;
        std::string data;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"Text", REG_SZ, std::string("C:\\x.exe 'P' 'C:\\d'\0", 20), "C:\\x.exe 'P' 'C:\\d'"},
        {"NoNul", REG_SZ, "abc", "abc"},
        {"InnerNul", REG_SZ, std::string("ab\0cd\0", 6), "ab"},
        {"Expand", REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9), "%TEMP%\\x"},
        {"Number", REG_DWORD, std::string(reinterpret_cast<const char*>(&seven), 4), "7"},
        {"Negative", REG_DWORD, std::string(reinterpret_cast<const char*>(&minusOne), 4), "-1"},
        {"ShortNumber", REG_DWORD, std::string("\x07\0", 2), std::nullopt},
        {"Binary", REG_BINARY, "C:\\d", std::nullopt},
        {"Multi", REG_MULTI_SZ, std::string("C:\\d\0\0", 6), std::nullopt},
        {"Wide", REG_QWORD, std::string(reinterpret_cast<const char*>(&wide), 8), std::nullopt},
        {"None", REG_NONE, "C:\\d", std::nullopt},
    };
    UniqueRegKey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kBase.c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, key.out(), nullptr),
              ERROR_SUCCESS);
    for (const Case& c : cases)
        ASSERT_EQ(RegSetValueExA(key.get(), c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.data.data()),
                                 static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS)
            << c.name;
    key.reset();
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kBase.c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, key.out(), nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key.get(), "Only64", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);

    for (const Case& c : cases)
        EXPECT_EQ(modRegistry::RegReadText(kBase, c.name), c.text) << c.name;
    EXPECT_EQ(modRegistry::RegReadText(kBase, "Only64"), std::nullopt);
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
