// The wizard as the program shows it (description and language loaded, frmMain loaded and
// shown), and its user: a thread of its own that acts through the window system with the real
// mouse and keyboard and reads the windows on the program's thread (uitest::RunAsUser).
#pragma once

#include "modDeclarate.h"
#include "ui/tests/Driver.h"
#include "windows/frmDialog.h"
#include "windows/frmFolders.h"
#include "windows/frmMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Evaluates an expression on the program's thread, from the user's.
#define UI(expr) uitest::OnUi([&] { return (expr); })

namespace wizardtest {

class Wizard : public ::testing::Test {
  public:
    // The user's actions; each returns when the program has answered it.

    // Clicks a windowed control (its middle, or beside the last click when that lies there).
    static void Click(const ui::Window& control);
    // Clicks and waits until `done` holds.
    static void ClickUntil(const ui::Window& control, const std::function<bool()>& done);
    // The pages whose frames are visible, by number.
    static std::vector<int16_t> VisiblePages();
    // Goes from page 0 to `page` (1 or 2) with Next.
    static void GoToPage(int16_t page);
    // Exit, then Yes (true) or No in the question; checks the question's text on the way.
    static void ExitAndAnswer(bool yes);
    static bool Shown(const ui::Form& f) { return UI(IsWindowVisible(f.Hwnd()) != FALSE); }

  protected:
    void SetUp() override;

    frmMainForm* main = nullptr;
};

// The text of `key` in the language table `code` as the program's resources hold it, with
// "[name]" and "[line]" filled in: an oracle read independently of the program's own lookup.
std::string TableText(const std::string& code, const std::string& key);

} // namespace wizardtest
