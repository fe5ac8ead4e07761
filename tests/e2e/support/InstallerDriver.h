// The setup program as a user meets it: its process, started from a test program under Wine
// in the same prefix, its windows found from outside, the real mouse on them (xdotool), its
// message boxes read and answered, its end awaited. Nothing here reaches into the program.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace e2e {

// A file the build made, by its path in the build tree ("setup\\installer-horvanelite.exe").
std::string BuildFile(const std::string& relative);
// The installer the build made.
std::string InstallerPath();
// The installer built with the test build's update settings (its servers on the test port).
std::string TestSettingsInstallerPath();

// A message box of the program: its text, its title and its single button.
struct ShownBox {
    HWND hwnd = nullptr;
    std::string text, title;
    explicit operator bool() const { return hwnd != nullptr; }
};

class Installer {
  public:
    // Starts `exe` (a Windows path) in its own folder. Its system language is this test's
    // (LC_ALL of the run).
    explicit Installer(const std::string& exe = InstallerPath());
    ~Installer();
    Installer(const Installer&) = delete;
    Installer& operator=(const Installer&) = delete;

    DWORD Pid() const { return pi_.dwProcessId; }
    // Waits for the process to end; its exit code, or STILL_ACTIVE after `ms`.
    DWORD WaitForExit(int ms = 60000);
    bool Running() const;

    // The wizard (its window titled "QTV Installer" holding frmSeccion(0)), once shown.
    HWND WaitForWizard(int ms = 90000);
    // The visible top-level window of the process that holds a child named `child` and none
    // named `without`.
    HWND VisibleWindowWith(const std::string& child, const std::string& without = "") const;
    // The first message box the process shows within `ms`; empty if none.
    ShownBox WaitForMessageBox(int ms = 60000) const;
    // Every top-level window of the process, shown or not.
    std::vector<HWND> Windows() const;

  private:
    PROCESS_INFORMATION pi_{};
};

// A child window by its control's name (the toolkit's windows carry it as their text),
// searched through the whole tree; null if none.
HWND ChildNamed(HWND top, const std::string& name);
// The window that has the keyboard focus in the program that owns `window`.
HWND FocusOf(HWND window);
// Clicks into the path box and waits until its text field has the keyboard focus and keeps
// it: the window system may still be settling an activation from an earlier click.
bool FocusPathBox(HWND wizard);
// The screen rectangle of a row of a list view of the program, asked as an automation tool
// asks: through memory lent in the program's own address space.
RECT ListRowRect(HWND list, int row);
// Whether page `n` of the wizard is the one shown.
bool PageShown(HWND wizard, int n);
// Waits until page `n` is shown.
bool WaitForPage(HWND wizard, int n, int ms = 120000);
// The text of the path box (the EDIT inside the control txtPath).
std::string PathBoxText(HWND wizard);
// The path box's text once it reads `expected`, or what it reads after `ms`. Typed keys
// queue behind the program's work while a question for the text is answered at once, and
// the chooser's path is written after the chooser hides, so a check waits for the text.
std::string PathBoxTextOnce(HWND wizard, const std::string& expected, int ms = 20000);

// Clicks the real mouse at (x, y) twips from the window's top left corner.
void ClickAt(HWND window, int xTwips, int yTwips);
// Clicks a child window: its middle, or beside the last click when that lies there.
void ClickChild(HWND child);
// Clicks the box's OK button.
void Answer(const ShownBox& box);
// Types keys (xdotool names) into the window that has the focus.
void TypeKeys(const std::string& keys);
// Types text, character by character, into the window that has the focus.
void TypeText(const std::string& text);

// The wizard's buttons, by name: "cmdAnterior", "cmdSiguiente", "cmdSalir", "cmdRuta".
void ClickButton(HWND wizard, const std::string& name);
// Exit, then Yes or No in the question.
void ExitAndAnswer(const Installer& run, HWND wizard, bool yes);
// From the language page to the folder page, with the update check unticked on the way;
// false if a page did not come.
bool ToFolderPageWithoutUpdate(HWND wizard);

// Waits until `done` holds, polling; false after `ms`.
bool WaitUntil(const std::function<bool()>& done, int ms);

} // namespace e2e
