// Shared pieces of the update tests: the cabinets they compare and serve, and a
// fixture that gives each test a temporary folder of its own.
#pragma once

#include "../TestSupport.h"
#include "UpdateSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The bytes of a built-in sample cabinet ("101.cab" ...), as the test program embeds it.
std::string BuiltInCabinet(const std::string& file);
// The bytes of a cabinet made by make_test_cabinets.sh: "newer.cab" (unsigned),
// "newer-publisher.cab" (the test build's trusted publisher), "newer-other.cab",
// "newer-self.cab".
std::string TestCabinet(const std::string& name);
// The little-endian 32-bit number at `at`, as a cabinet's header holds its fields.
uint32_t Le32(const std::string& bytes, size_t at);
// A signed cabinet with one byte of its compressed data changed.
std::string WithContentByteChanged(std::string signedCabinet);

// Each test gets its own temporary folder as TMP and TEMP, so its cabinet folder is
// its own whatever runs beside it; the settings it changes are restored afterwards.
class UpdateTest : public ::testing::Test {
  protected:
    UpdateTest();
    ~UpdateTest() override;

    UpdateSettings& settings = BuildUpdateSettings();
    TempFolder temp;

  private:
    UpdateSettings saved_ = BuildUpdateSettings();
    std::string savedTmp_;
    std::string savedTemp_;
};
