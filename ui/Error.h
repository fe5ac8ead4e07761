// A failure inside a toolkit control, with the original toolkit's error number, so that callers
// that act on the number (a drive that is not ready, 68) can.
#pragma once

#include <stdexcept>
#include <string>

namespace ui {

class Error : public std::runtime_error {
  public:
    Error(int number, const std::string& description) : std::runtime_error(description), number_(number) {}
    int Number() const { return number_; }

  private:
    int number_;
};

namespace err {
constexpr int kOverflow = 6;
constexpr int kTypeMismatch = 13;
constexpr int kDeviceUnavailable = 68;
constexpr int kPathNotFound = 76;
constexpr int kIndexOutOfBounds = 35600;
constexpr int kKeyNotUnique = 35602;
constexpr int kElementNotFound = 35601;
} // namespace err

} // namespace ui
