// The installation runs' common ground: the folders and entries a run leaves, the machine a
// run starts on, and the walk through the wizard.
#pragma once

#include "InstallerDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {

extern const std::string kUninstallKey; // the entry under HKEY_LOCAL_MACHINE, 32-bit view

std::string DefaultFolder(); // Program Files, the application's name, "\"
std::string StartMenuFolder();
std::string QuickLaunchFolder();
// Where the program once kept its cabinets: the user's temporary folder followed by "QTV\".
std::string UserCabinetFolder();
// The Windows folder's Temp, where the program makes its cabinet folder for a run.
std::string WindowsTempFolder();
// The names of the cabinet folders ("QTV..." in WindowsTempFolder) that are there now.
std::vector<std::string> CabinetFoldersLeft();
void CreateFolders(const std::string& path); // every missing level of a path ending in "\"
size_t EntriesIn(const std::string& folder);

class InstallRun : public ::testing::Test {
  protected:
    // A target machine: the .NET key, and a Quick Launch folder, so that its shortcut is made.
    void SetUp() override;

    // Waits for the wizard of a started run.
    static HWND Start(Installer& run);
    // Next on pages 0 to 2, the update box left ticked or not, until page 7 is shown.
    static void WalkToFinished(HWND wizard, bool checkForUpdates);
    // Finish, and the program's end with 0.
    static void Finish(Installer& run, HWND wizard);
    // A whole run: Next, Next, Next, Finish.
    static void InstallWithDefaults(bool checkForUpdates = false, const std::string& exe = InstallerPath());
};

// Every file of the two library cabinets where its extension sends it, the libraries among
// them registered, the terminal library loadable with its twelve exports.
void ExpectLibrariesPlaced();
// The application with its stored sub-folders in `folder`, the settings files in language
// `code`, the uninstall entry with the list index `index`, and no cabinet folder left behind.
void ExpectInstalledIn(const std::string& folder, const std::string& code, const std::string& index);

} // namespace e2e
