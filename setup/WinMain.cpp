// installer-horvanelite: the setup program. The platform's side of the start: the UI
// thread's COM apartment and the toolkit, then the start procedure, then the message loop
// until the last window has been unloaded.
#include "controls/Register.h"
#include "modUpdateCabinetFolder.h"
#include "platform/LibrarySearch.h"
#include "subMain.h"
#include "ui/App.h"
#include "ui/Form.h"
#include "ui/MsgBox.h"
#include "windows/frmMain.h"

#include <windows.h>
#include <objbase.h>

#include <exception>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Before anything loads a library: the program may lie in a folder that others write.
    libraries::SearchSystemFolderOnly();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); // the shell's links need an apartment
    ui::Init();
    controls::RegisterControls();
    ui::Form::QuitWhenLastUnloaded(true);
    try {
        subMain::Main();
    } catch (const std::exception& e) {
        // An error that no routine of the chain handles ends the program, reported.
        ui::MsgBox(std::string("Run-time error: ") + e.what(), MB_OK | MB_ICONERROR, "Error");
        return 1;
    }
    if (frmMainLoaded()) ui::RunMessageLoop();
    modUpdate::RemoveCabinetFolder(); // of a run closed before its installation step
    CoUninitialize();
    return 0;
}
