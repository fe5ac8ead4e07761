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

} // namespace
