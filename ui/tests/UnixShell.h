// Unix programs started from a Windows test program under Wine, and the files by which they
// answer. Wine gives no usable process handle for a Unix program, so a program that must be
// waited for writes a file when it is done (under a temporary name, then renamed, so that
// whoever sees the name sees the whole content), and the test waits for that file.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace unixshell {

// Starts `script` with /bin/sh -c, detached: nothing waits for it and it holds no handle of
// the caller's. Throws std::runtime_error when the shell cannot be started.
void Start(const std::string& script);

// Waits until the file `name` appears in the folder `folder` (a Windows path), woken by the
// folder's change notification rather than by polling; false if it has not appeared after
// `ms` milliseconds. With `serve`, this thread's messages are served by it meanwhile.
bool WaitForFile(const std::string& folder, const std::string& name, int ms,
                 const std::function<void()>& serve = nullptr);
// The same for whichever of `names` appears first: its name, or "" after `ms`.
std::string WaitForAnyFile(const std::string& folder, const std::vector<std::string>& names, int ms,
                           const std::function<void()>& serve = nullptr);

} // namespace unixshell
