// The start procedure: the chain of checks and the wizard's first show.
#include "subMain.h"

#include "modLanguage.h"
#include "modResources.h"
#include "windows/frmMain.h"

namespace subMain {

void Main() {
    InitCommonControlClasses();
    if (!modLanguage::InitLanguage()) return;
    if (!CheckAdminRights()) return;
    if (!CheckWindowsVersion()) return;
    if (!CheckFramework()) return;
    if (!InstallControls()) return;
    if (!modResources::LoadConfiguration()) return;
    ShowMainForm();
}

void ShowMainForm() {
    frmMainForm& window = frmMain();
    window.SetMousePointer(ui::Form::kHourglass);
    window.Show();
    window.SetMousePointer(ui::Form::kDefaultPointer);
}

} // namespace subMain
