// The environment of the programs that the elevated setup program starts and waits for
// (regsvr32, the extraction tool). A library that such a program loads may import one that is
// not on the machine yet, and the platform then looks for it along PATH. The user's part of
// PATH (HKEY_CURRENT_USER\Environment, or whatever the program was started with) is the
// user's to change, so the program gets the machine's own Path in its place, expanded with
// the machine's own values: the Windows folder as the system reports it and the machine's
// environment settings, never the user's variables (a user may set SystemRoot or windir too).
// The rest of the environment is the setup program's own, so that the started program works
// as the administrator's, as it always did.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace childenv {

// Names and values of environment variables; names compare without regard to case.
using Variables = std::vector<std::pair<std::wstring, std::wstring>>;

// `text` with each %NAME% of a variable in `variables` replaced by its value. A reference to
// a name not there stays as it is written, as the platform's expansion leaves it.
std::wstring Expand(const std::wstring& text, const Variables& variables);

// The machine's variables: SystemRoot and SystemDrive from `windowsFolder`, then the
// machine's environment settings `settings` as read from the registry (`expandable` marks a
// REG_EXPAND_SZ value), the plain ones first, then the expandable ones expanded with what is
// known by then, as the system builds its own environment.
struct Setting {
    std::wstring name, value;
    bool expandable = false;
};
Variables MachineVariables(const std::wstring& windowsFolder, const std::vector<Setting>& settings);

// The value of `name` in `variables`; none when it is not there.
std::optional<std::wstring> Find(const Variables& variables, const std::wstring& name);

// An environment block (NAME=value strings, each ending in NUL, the block in a further NUL)
// made from the block `current`: its PATH taken out and `path` put in its place (none: no
// PATH), and its "=X:" entries left out, which hold the current folder on each drive and would
// lead the started program back into the folder the setup program was started from. The
// entries stay sorted by name, as the platform wants a block.
std::wstring BlockWithPath(const wchar_t* current, const std::optional<std::wstring>& path);

// On this machine: the machine's expanded Path; none when the machine has none.
std::optional<std::wstring> MachinePath();
// On this machine: this process's environment with the machine's Path (BlockWithPath).
std::wstring ProgramEnvironment();

} // namespace childenv
