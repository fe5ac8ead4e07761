// The installation step on the real wizard, in a throw-away Wine prefix: cabinets made for the
// test put into the cabinet folder, page 6 shown as the update step shows it, then the
// prefix's disk and registry read back. The program runs from a folder that holds data.ini and
// fondo.jpg or not, as its registration says (cmake/wine-run-copy --from-folder).
#include "TestSupport.h"
#include "WizardFixture.h"

#include "modResources.h"
#include "modSystem.h"
#include "modUpdateCabinetFolder.h"
#include "modUpdateCabinetRecord.h"
#include "modInstalacion.h"
#include "platform/FileSystem.h"
#include "platform/SetupError.h"

#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <new>
#include <stdexcept>
#include <set>

using namespace wizardtest;

namespace {

using modDeclarate::CurrentSection;
using modDeclarate::SetupConfig;
using modDeclarate::SuppressErrors;

// What the wizard shows while the step runs, taken each time the step serves the message
// loop (while the extraction tool or regsvr32 runs), and the files of the extraction folder
// then.
struct Sample {
    int16_t section;
    bool suppressErrors;
    bool barRunning;
    std::string tooltip;
    std::string info;
    std::vector<std::string> extractionFiles;

    // Outside an extraction every file of the cabinet must have been placed.
    bool Extracting() const {
        return std::any_of(extractionFiles.begin(), extractionFiles.end(),
                           [](const std::string& name) { return name.ends_with(".cab"); });
    }
};

std::vector<Sample>* samples = nullptr;
std::string sampledExtraction;

// The names in `folder` (ending in a backslash), files and folders or files only.
std::vector<std::string> Entries(const std::string& folder, bool filesOnly = false) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        const bool folderEntry = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        if (name != "." && name != ".." && !(filesOnly && folderEntry)) names.push_back(name);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
}

void CALLBACK TakeSample(HWND, UINT, UINT_PTR, DWORD) {
    frmMainForm& m = frmMain();
    samples->push_back({CurrentSection, SuppressErrors, m.barInstall.Running(), m.lblTooltip.Caption(),
                        m.lblInstallInfo.Caption(), Entries(sampledExtraction, true)});
}

struct StepRun {
    std::vector<Sample> samples;
    std::vector<RecordedBox> boxes;
    std::set<std::string> days; // yyyymmdd at the start and at the end
};

std::string WithBackslash(const char* folder) {
    return std::string(folder) + "\\";
}

std::string SystemFolder() {
    char path[MAX_PATH];
    return WithBackslash(std::string(path, GetSystemDirectoryA(path, MAX_PATH)).c_str());
}

std::string TempFolderPath() {
    char path[MAX_PATH];
    return std::string(path, GetTempPathA(MAX_PATH, path));
}

std::string AppDataFolder() {
    char path[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, FALSE);
    return WithBackslash(path);
}

std::string OwnFolder() {
    char path[MAX_PATH];
    const std::string self(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
    return self.substr(0, self.find_last_of('\\') + 1);
}

// A file the test program carries (InstallFixtures.rc).
std::string Fixture(const char* type, const char* name) {
    return std::string(modResources::ReadResource(type, name));
}

// True when the file holds exactly the library `name` of InstallFixtures.rc (compared whole,
// not printed: a library is large).
bool Holds(const std::string& path, const char* name) {
    return ReadBytes(path) == Fixture("TESTLIBS", name);
}

void MakeFolder(const std::string& folder) {
    const int rc = SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
    ASSERT_TRUE(rc == ERROR_SUCCESS || rc == ERROR_ALREADY_EXISTS) << folder;
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// What the libraries' registration and unregistration appended ("R", "U") for `file`.
std::string Marks(const std::string& file) {
    char text[64] = {};
    DWORD size = sizeof text;
    if (RegGetValueA(HKEY_CURRENT_USER, "Software\\Quantavel\\ControlMarks", file.c_str(), RRF_RT_REG_SZ,
                     nullptr, text, &size) != ERROR_SUCCESS)
        return "";
    return text;
}

std::string UninstallKey() {
    return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + SetupConfig.AppName;
}

class InstallStep : public Wizard {
  protected:
    ~InstallStep() override { modUpdate::RemoveCabinetFolder(); }

    const std::string system = SystemFolder();
    std::string cabinets;   // the cabinet folder PutCabinets made
    std::string extraction; // in it
    // Named after the description's AppName, which SetUp loads.
    static std::string SettingsFolder() { return AppDataFolder() + SetupConfig.AppName + "\\"; }

    // Cabinets as the update step leaves them: in a cabinet folder of the run's own, written,
    // their digests recorded.
    void PutCabinets(std::initializer_list<const char*> numbers) {
        ASSERT_TRUE(modUpdate::MakeCabinetFolder());
        cabinets = modUpdate::CabinetFolder();
        extraction = cabinets + "extract\\";
        modUpdate::ForgetCabinets();
        for (const char* number : numbers) {
            const std::string bytes = Fixture("TESTCABS", (std::string("CAB") + number).c_str());
            WriteBytes(cabinets + number + ".cab", bytes);
            modUpdate::RecordCabinet(std::string(number) + ".cab", modUpdate::CabinetDigest(bytes));
        }
    }

    // Shows page 6 in the language `index` with `folder` in the path box, as the update step
    // hands over to it, with every message box recorded instead of shown.
    StepRun RunStep(const char* index, const std::string& folder) {
        main->cmbLanguages.SetSelectedIndex(index);
        main->txtPath.SetText(folder);
        StepRun run;
        BoxRecorder boxes;
        samples = &run.samples;
        sampledExtraction = extraction;
        run.days.insert(testsupport::Today());
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, TakeSample);
        main->DibujarSeccion(6);
        KillTimer(nullptr, timer);
        run.days.insert(testsupport::Today());
        samples = nullptr;
        run.boxes = boxes.boxes();
        return run;
    }

    // Page 6 while the step ran, page 7 after it; the cabinet folder gone with all in it.
    // The last sample is taken while the application is extracted, when it is.
    void ExpectStepFrame(const StepRun& run, const std::string& code, bool applicationExtracted = true) {
        EXPECT_TRUE(run.boxes.empty()) << run.boxes.front().text;
        ASSERT_FALSE(run.samples.empty()) << "the step serves the window while the tools run";
        for (const Sample& s : run.samples) {
            EXPECT_EQ(s.section, 6);
            EXPECT_TRUE(s.suppressErrors);
            EXPECT_TRUE(s.barRunning);
            EXPECT_EQ(s.tooltip, TableText(code, "tooltip_wait"));
            // Registration waits until every file of the cabinet has been placed.
            if (!s.Extracting()) {
                EXPECT_EQ(s.extractionFiles, std::vector<std::string>{}) << s.info;
            }
        }
        if (applicationExtracted) {
            EXPECT_EQ(run.samples.back().info, TableText(code, "install_extract"))
                << "the application comes last";
        }
        EXPECT_FALSE(SuppressErrors);
        EXPECT_FALSE(main->barInstall.Running());
        EXPECT_EQ(CurrentSection, 7);
        EXPECT_EQ(VisiblePages(), std::vector<int16_t>{7});
        EXPECT_EQ(main->lblInstallInfo.Caption(), TableText(code, "install_extract"));
        EXPECT_FALSE(Exists(cabinets));
        EXPECT_FALSE(modUpdate::CabinetFolderHeld());
        EXPECT_TRUE(ReadBytes(system + "extract32.exe") == Fixture("DLLS", "EXTRACT")) << "the tool stays";
    }

    void ExpectRegisteredWhileShown(const StepRun& run, const std::string& code, const char* name) {
        const std::string caption = TableText(code, "install_library_register") + ": " + name;
        const bool shown = std::any_of(run.samples.begin(), run.samples.end(),
                                       [&](const Sample& s) { return s.info == caption && !s.Extracting(); });
        EXPECT_TRUE(shown) << caption;
        EXPECT_EQ(Marks(name), "UR") << name << ": unregistered, then registered";
    }

    // 101.cab: every kind of file by its extension; a file in a sub-folder stays out.
    void ExpectCabinet101Placed(const StepRun& run, const std::string& code) {
        EXPECT_TRUE(Holds(system + "Foo.OCX", "MARK"));
        ExpectRegisteredWhileShown(run, code, "Foo.OCX");
        EXPECT_TRUE(Holds(system + "bar.dll", "MARK"));
        EXPECT_FALSE(Exists(system + "bar.dll_"));
        EXPECT_EQ(Marks("bar.dll"), "") << "a library that arrives as \"dll_\" is not registered";
        EXPECT_EQ(ReadBytes(system + "drivers\\x.sys"), "x.sys");
        EXPECT_FALSE(Exists(system + "x.sys"));
        EXPECT_EQ(ReadBytes(system + "readme.txt"), "readme.txt");
        EXPECT_EQ(ReadBytes(system + "y.olb"), "y.olb_");
        EXPECT_FALSE(Exists(system + "y.olb_"));
        EXPECT_FALSE(Exists(system + "inner.dll"));
        EXPECT_FALSE(Exists(system + "sub"));
        EXPECT_EQ(Marks("inner.dll"), "");
    }

    void ExpectApplicationIn(const std::string& folder) {
        EXPECT_EQ(ReadBytes(folder + "HorvaneLite.exe"), "HorvaneLite.exe");
        EXPECT_EQ(ReadBytes(folder + "Data\\Terminals.ini"), "Data/Terminals.ini");
        EXPECT_EQ(ReadBytes(folder + "Reports\\2024\\Monthly.txt"), "Reports/2024/Monthly.txt");
        EXPECT_FALSE(Exists(folder + "103.cab"));
    }
};

void ExpectUninstallEntry(const StepRun& run, const std::string& command, const char* language) {
    HKEY other = nullptr;
    EXPECT_NE(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, UninstallKey().c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &other),
        ERROR_SUCCESS)
        << "only in the 32-bit view";
    if (other) RegCloseKey(other);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, UninstallKey().c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key),
              ERROR_SUCCESS);
    DWORD count = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                     nullptr, nullptr);
    EXPECT_EQ(count, 7u);
    auto value = [key](const char* name) {
        char text[512] = {};
        DWORD size = sizeof text, type = 0;
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
                  ERROR_SUCCESS)
            << name;
        EXPECT_EQ(type, DWORD(REG_SZ)) << name;
        return std::string(text);
    };
    EXPECT_EQ(value("DisplayName"), SetupConfig.AppName);
    EXPECT_EQ(value("DisplayIcon"), SetupConfig.Executable);
    EXPECT_EQ(value("Publisher"), "Quantavel");
    EXPECT_EQ(value("DisplayVersion"), SetupConfig.AppVersion);
    EXPECT_TRUE(run.days.count(value("InstallDate")));
    EXPECT_EQ(value("UninstallString"), command);
    EXPECT_EQ(value("Language"), language);
    RegCloseKey(key);
}

TEST_F(InstallStep, FullPayloadEveryRule) {
    ASSERT_TRUE(Exists(OwnFolder() + "data.ini") && Exists(OwnFolder() + "fondo.jpg"))
        << "registered to run beside the optional files";
    const std::string install = "C:\\Horvane Test\\Install Here\\";
    PutCabinets({"101", "102", "103"});
    // Lying in the extraction folder before the step, it is neither placed (its version 2
    // would replace a version 6 by 101.cab's MoveFile) nor registered; nor is a library
    // lying in the cabinet folder.
    MakeFolder(extraction);
    WriteBytes(extraction + "Early.dll", Fixture("TESTLIBS", "MARK2"));
    WriteBytes(cabinets + "Planted.dll", Fixture("TESTLIBS", "MARK2"));
    WriteBytes(system + "Early.dll", Fixture("TESTLIBS", "MARK6"));
    // 102.cab brings Lib.dll of version 9: MoveDll keeps the version 10 there.
    WriteBytes(system + "Lib.dll", Fixture("TESTLIBS", "MARK10"));
    WriteBytes(system + "notes.txt", "notes of before");
    // Files the step replaces whole.
    MakeFolder(install);
    WriteBytes(install + "data.ini", "an older data.ini, longer than the new one\r\n\r\n\r\n");
    WriteBytes(install + "DefaultSettings.ini", "[Language]\r\nLanguage=fr\r\nMore=lines\r\n");
    const std::string settings = SettingsFolder();
    MakeFolder(settings);
    WriteBytes(settings + "UserSettings.ini", "[CurrentSettings]\r\nLanguage=fr\r\nMore=lines\r\n");
    SetFileAttributesA((settings + "UserSettings.ini").c_str(), FILE_ATTRIBUTE_READONLY);

    const StepRun run = RunStep("5", install);

    const std::string code = "ES-MX";
    ExpectStepFrame(run, code);
    ExpectCabinet101Placed(run, code);
    EXPECT_EQ(modSystem::GetDllVersion(system + "Early.dll"), "6");
    EXPECT_EQ(Marks("Early.dll"), "");
    EXPECT_FALSE(Exists(system + "Planted.dll"));
    EXPECT_EQ(Marks("Planted.dll"), "");
    // 102.cab
    EXPECT_EQ(modSystem::GetDllVersion(system + "Lib.dll"), "10");
    ExpectRegisteredWhileShown(run, code, "Lib.dll");
    EXPECT_TRUE(Holds(system + "Grid.ocx", "MARK"));
    ExpectRegisteredWhileShown(run, code, "Grid.ocx");
    EXPECT_EQ(ReadBytes(system + "z.tlb"), "z.tlb_");
    EXPECT_EQ(ReadBytes(system + "notes.txt"), "notes.txt");

    ExpectApplicationIn(install);
    EXPECT_EQ(ReadBytes(install + "data.ini"), ReadBytes(OwnFolder() + "data.ini"));
    EXPECT_EQ(ReadBytes(install + "fondo.jpg"), ReadBytes(OwnFolder() + "fondo.jpg"));
    EXPECT_EQ(ReadBytes(settings + "UserSettings.ini"), "[CurrentSettings]\r\nLanguage=es-mx\r\n");
    EXPECT_EQ(ReadBytes(install + "DefaultSettings.ini"), "[Language]\r\nLanguage=es-mx\r\n");
    ExpectUninstallEntry(
        run, system + "QtvUninstall.exe '" + SetupConfig.AppName + "' 'C:\\Horvane Test\\Install Here'", "5");
}

TEST_F(InstallStep, Without102AndOptionalFiles) {
    ASSERT_FALSE(Exists(OwnFolder() + "data.ini") || Exists(OwnFolder() + "fondo.jpg"))
        << "registered to run without the optional files";
    const std::string install = "C:\\Apps\\Bare\\";
    PutCabinets({"101", "103"});

    const StepRun run = RunStep("0", install);

    const std::string code = "EN";
    ExpectStepFrame(run, code);
    ExpectCabinet101Placed(run, code);
    for (const char* file : {"Lib.dll", "Grid.ocx", "z.tlb", "z.tlb_", "notes.txt"})
        EXPECT_FALSE(Exists(system + file)) << file;
    EXPECT_EQ(Marks("Grid.ocx"), "");
    ExpectApplicationIn(install);
    EXPECT_FALSE(Exists(install + "data.ini"));
    EXPECT_FALSE(Exists(install + "fondo.jpg"));
    EXPECT_EQ(ReadBytes(SettingsFolder() + "UserSettings.ini"), "[CurrentSettings]\r\nLanguage=en\r\n");
    EXPECT_EQ(ReadBytes(install + "DefaultSettings.ini"), "[Language]\r\nLanguage=en\r\n");
    ExpectUninstallEntry(run, system + "QtvUninstall.exe '" + SetupConfig.AppName + "' 'C:\\Apps\\Bare'",
                         "0");
}

TEST_F(InstallStep, CabinetsNotWrittenOrChangedSinceAreNotInstalled) {
    const std::string install = "C:\\Apps\\Checked\\";
    PutCabinets({"101", "103"});
    // 102.cab put there by somebody else, 103.cab changed after it was written: the first
    // would place its libraries in the system folder, the second its own into the
    // installation folder.
    WriteBytes(cabinets + "102.cab", Fixture("TESTCABS", "CAB102"));
    WriteBytes(cabinets + "103.cab", Fixture("TESTCABS", "CAB102"));

    const StepRun run = RunStep("0", install);

    ExpectStepFrame(run, "EN", false);
    ExpectCabinet101Placed(run, "EN");
    for (const char* file : {"Lib.dll", "Grid.ocx", "z.tlb", "notes.txt"}) {
        EXPECT_FALSE(Exists(system + file)) << file;
        EXPECT_FALSE(Exists(install + file)) << file;
    }
    EXPECT_EQ(Marks("Grid.ocx"), "");
    EXPECT_FALSE(Exists(install + "HorvaneLite.exe"));
    EXPECT_FALSE(Exists(install + "103.cab"));
}

// Cabinets that lie in the user's temporary folder, where the update step once wrote them,
// are never installed from there, not even with the digests of what the step would write:
// without a cabinet folder of the run's own no cabinet is installed, and the rest of the step
// goes on.
TEST_F(InstallStep, WithoutACabinetFolderNoCabinetIsTakenFromTheTemporaryFolder) {
    const std::string install = "C:\\Apps\\Elsewhere\\";
    const std::string userCabinets = TempFolderPath() + "QTV\\";
    MakeFolder(userCabinets + "extract\\");
    modUpdate::ForgetCabinets();
    for (const char* number : {"101", "102", "103"}) {
        const std::string bytes = Fixture("TESTCABS", (std::string("CAB") + number).c_str());
        WriteBytes(userCabinets + number + ".cab", bytes);
        modUpdate::RecordCabinet(std::string(number) + ".cab", modUpdate::CabinetDigest(bytes));
    }
    WriteBytes(userCabinets + "extract\\Planted.dll", Fixture("TESTLIBS", "MARK2"));

    const StepRun run = RunStep("0", install);

    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(CurrentSection, 7);
    EXPECT_FALSE(SuppressErrors);
    for (const char* file : {"Foo.OCX", "bar.dll", "Lib.dll", "Grid.ocx", "Planted.dll", "readme.txt"})
        EXPECT_FALSE(Exists(system + file)) << file;
    EXPECT_FALSE(Exists(install + "HorvaneLite.exe"));
    std::vector<std::string> left = Entries(userCabinets);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"101.cab", "102.cab", "103.cab", "extract"}))
        << "left as they were";
    EXPECT_EQ(ReadBytes(SettingsFolder() + "UserSettings.ini"), "[CurrentSettings]\r\nLanguage=en\r\n");
    EXPECT_EQ(ReadBytes(install + "DefaultSettings.ini"), "[Language]\r\nLanguage=en\r\n");
}

// Whatever ends the step's work, the wizard is left on page 7 with reports back on, and
// the failure goes on to be reported by the window.
TEST_F(InstallStep, AnUnexpectedFailureStillEndsOnPage7) {
    const std::pair<const char*, std::function<void()>> failures[] = {
        {"out of memory", [] { throw std::bad_alloc(); }},
        {"a run-time error", [] { throw SetupError(ERROR_INVALID_DATA); }},
        {"a logic error", [] { throw std::logic_error("unexpected"); }},
    };
    for (const auto& [what, failure] : failures) {
        main->DibujarSeccion(2);
        bool ranFramed = false;
        auto work = [&] {
            ranFramed = SuppressErrors && main->barInstall.Running() &&
                        main->lblTooltip.Caption() == TableText("EN", "tooltip_wait");
            failure();
        };
        EXPECT_ANY_THROW(modInstalacion::RunOnPage6(work)) << what;
        EXPECT_TRUE(ranFramed) << what;
        EXPECT_FALSE(SuppressErrors) << what;
        EXPECT_FALSE(main->barInstall.Running()) << what;
        EXPECT_EQ(CurrentSection, 7) << what;
        EXPECT_EQ(VisiblePages(), std::vector<int16_t>{7}) << what;
    }
}

} // namespace
