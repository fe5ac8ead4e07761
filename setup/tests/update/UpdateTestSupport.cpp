#include "UpdateTestSupport.h"

#include "TestServer.h"
#include "modUpdateCabinetFolder.h"
#include "platform/FileSystem.h"
#include "platform/Win32Handles.h"

#include <algorithm>

namespace {

std::string Environment(const char* name) {
    char value[MAX_PATH];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n < sizeof value ? std::string(value, n) : std::string();
}

} // namespace

std::string BuiltInCabinet(const std::string& file) {
    return fso::ReadFile(WindowsPathOf(QV_CABINET_STAND_INS_DIR "/" + file));
}

std::string TestCabinet(const std::string& name) {
    return fso::ReadFile(WindowsPathOf(QV_UPDATE_FIXTURES "/" + name));
}

uint32_t Le32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 4; i-- > 0;)
        value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
    return value;
}

std::string WithContentByteChanged(std::string signedCabinet) {
    // The last byte before the signature, which starts at cbCabinet (offset 8).
    signedCabinet.at(Le32(signedCabinet, 8) - 1) ^= 0x01;
    return signedCabinet;
}

UpdateTest::UpdateTest() : savedTmp_(Environment("TMP")), savedTemp_(Environment("TEMP")) {
    SetEnvironmentVariableA("TMP", (temp.path() + "\\").c_str());
    SetEnvironmentVariableA("TEMP", (temp.path() + "\\").c_str());
}

UpdateTest::~UpdateTest() {
    modUpdate::RemoveCabinetFolder(); // each test makes its own
    SetEnvironmentVariableA("TMP", savedTmp_.c_str());
    SetEnvironmentVariableA("TEMP", savedTemp_.c_str());
    settings = saved_;
}
