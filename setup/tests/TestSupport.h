// Shared pieces of the setup tests: message boxes recorded instead of shown, a
// throw-away folder, fixture paths and file contents.
#pragma once

#include "tests/support/TempFolder.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct RecordedBox {
    HWND owner;
    std::string text;
    std::string title;
    UINT flags;
};

// Records every message box shown while it lives; each box answers `answer`.
class BoxRecorder {
  public:
    explicit BoxRecorder(int answer = IDOK);
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    const std::vector<RecordedBox>& boxes() const { return boxes_; }

  private:
    std::vector<RecordedBox> boxes_;
};

using testsupport::TempFolder;

// A file built with the tests, in the fixtures folder beside the test program.
std::string FixturePath(const std::string& name);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// The names of the files directly in `folder`, sorted.
std::vector<std::string> FileNames(const std::string& folder);

// Copies a fixture or another file of the test's own, replacing `dest`. Throws SetupError.
void CopyTestFile(const std::string& source, const std::string& dest);

// The number of the SetupError that `action` throws; 0 when it throws none.
int32_t ErrorOf(const std::function<void()>& action);

// Program-wide state as at the program's start.
void ResetProgramState();
