// Where the setup program's start goes: the start procedure's steps run in their order, as the
// program runs them, each timed, up to the wizard painted on the screen. Afterwards, with
// everything warm, the parts of the wizard's loading and the registration runs on their own.
// Argument: the moment the program was launched, in milliseconds since 1970 (the caller's
// clock), so that the process start is counted too. Prints the figures; it checks nothing.
#include "controls/Register.h"
#include "modLanguage.h"
#include "modResources.h"
#include "modSystem.h"
#include "subMain.h"
#include "ui/App.h"
#include "ui/Form.h"
#include "ui/Loader.h"
#include "windows/InetControl.h"
#include "windows/frmDialog.h"
#include "windows/frmFolders.h"
#include "windows/frmMain.h"
#include "windows/modShapedForm.h"

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

double UnixMs() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const ULONGLONG ticks = (ULONGLONG(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return double(ticks - 116444736000000000ULL) / 10000.0;
}

double Timed(const std::function<void()>& step) {
    const double start = UnixMs();
    step();
    return UnixMs() - start;
}

void Row(const char* phase, double ms) {
    std::printf("  %-44s %8.1f ms\n", phase, ms);
}

// The registration runs of the control files as the start makes them: unregister, register.
double RegistrationRuns() {
    double ms = 0;
    for (const char* file : {"MSCOMCTL.OCX", "VARIZARO.ZID"})
        for (const char* switches : {" /U /S", " /S"})
            ms += Timed([&] {
                // Appended piece by piece: mingw's 32-bit g++ warns falsely on one long sum.
                const std::string system = modSystem::SystemDirectory();
                std::string command = "\"" + system;
                command += "regsvr32.exe\" \"";
                command += system;
                command += file;
                command += "\"";
                command += switches;
                modSystem::ShellWait(command);
            });
    return ms;
}

// One window's definition loaded into a form of its own, and that form shaped.
void LoadAndShape(const char* resource, double& shape) {
    ui::Form form;
    Row((std::string(resource) + " definition loaded").c_str(),
        Timed([&] { ui::LoadFormResource(form, resource); }));
    shape += Timed([&] { modShapedForm::ShapeForm(form); });
    form.Unload();
}

} // namespace

int main(int argc, char** argv) {
    const double launched = argc > 1 ? std::atof(argv[1]) : UnixMs();
    const double entered = UnixMs();
    std::printf("the start, step by step (one run)\n");
    Row("process start (launch to main)", entered - launched);
    Row("toolkit, COM, control classes", Timed([] {
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            ui::Init();
            controls::RegisterControls();
            subMain::InitCommonControlClasses();
        }));
    Row("language table (resources)", Timed([] { modLanguage::InitLanguage(); }));
    Row("rights, Windows and .NET checks", Timed([] {
            subMain::CheckAdminRights();
            subMain::CheckWindowsVersion();
            subMain::CheckFramework();
        }));
    Row("control files written and registered", Timed([] { subMain::InstallControls(); }));
    Row("installation description", Timed([] { modResources::LoadConfiguration(); }));
    // The wizard's loading loads the two small windows first (its labelling reaches them); here
    // they come one by one, with the same work.
    Row("the folder chooser loaded and shaped", Timed([] { frmFolders(); }));
    Row("the question loaded and shaped", Timed([] { frmDialog(); }));
    Row("the Program Files folder asked", Timed([] { modSystem::ProgramFilesDirectory(); }));
    Row("the wizard loaded, shaped and labelled", Timed([] { frmMain(); }));
    Row("the wizard shown and painted", Timed([] { subMain::ShowMainForm(); }));
    std::printf("  %-44s %8.1f ms\n", "total", UnixMs() - launched);

    std::printf("afterwards, warm\n");
    Row("the four registration runs and their pauses", RegistrationRuns());
    double shape = 0;
    InetControl::Register();
    for (const char* window : {"FRMMAIN", "FRMFOLDERS", "FRMDIALOG"})
        LoadAndShape(window, shape);
    Row("the three windows shaped", shape);
    return 0;
}
