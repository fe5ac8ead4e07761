// The window definitions and the manifest as the setup program carries them, read from the
// built program itself: every stored setting, place and icon that the windows' design fixes.
#include "ui/Loader.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Value = decltype(ui::DefProperty::value);

// The built program, loaded as data: its resources, without running it.
class ShippedProgram {
  public:
    ShippedProgram() {
        char self[MAX_PATH];
        std::string path(self, GetModuleFileNameA(nullptr, self, MAX_PATH));
        for (int up = 0; up < 3; ++up) // <build>\setup\tests\windows\this.exe
            path.resize(path.find_last_of('\\'));
        path += "\\installer-horvanelite.exe";
        module_ =
            LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        if (!module_) ADD_FAILURE() << "cannot load " << path << ": error " << GetLastError();
    }
    ~ShippedProgram() {
        if (module_) FreeLibrary(module_);
    }
    std::string Resource(LPCSTR name, LPCSTR type) const {
        HRSRC res = module_ ? FindResourceA(module_, name, type) : nullptr;
        HGLOBAL data = res ? LoadResource(module_, res) : nullptr;
        const char* bytes = data ? static_cast<const char*>(LockResource(data)) : nullptr;
        return bytes ? std::string(bytes, SizeofResource(module_, res)) : std::string();
    }

  private:
    HMODULE module_ = nullptr;
};

const ShippedProgram& Program() {
    static const ShippedProgram program;
    return program;
}

// The three windows as parsed from the program's definitions, by window name.
const ui::ControlDef& Window(const std::string& name) {
    static std::map<std::string, ui::ControlDef> parsed;
    auto found = parsed.find(name);
    if (found == parsed.end()) {
        std::string resource = name;
        for (char& c : resource)
            c = char(toupper(static_cast<unsigned char>(c)));
        found =
            parsed.emplace(name, ui::ParseDefinition(name, Program().Resource(resource.c_str(), "WINDOW")))
                .first;
    }
    return found->second;
}

// A control of a window and the container that holds it; null when there is none.
struct Found {
    const ui::ControlDef* control = nullptr;
    const ui::ControlDef* container = nullptr;
};
Found Find(const ui::ControlDef& in, const std::string& name) {
    if (in.name == name) return {&in, nullptr};
    for (const ui::ControlDef& child : in.children) {
        if (child.name == name) return {&child, &in};
        if (Found f = Find(child, name); f.control) return f;
    }
    return {};
}

std::optional<Value> Stored(const ui::ControlDef& c, const std::string& key) {
    for (const ui::DefProperty& p : c.properties)
        if (p.key == key) return p.value;
    return std::nullopt;
}

std::string Show(const std::optional<Value>& v) {
    if (!v) return "(not stored)";
    if (auto b = std::get_if<bool>(&*v)) return *b ? "True" : "False";
    if (auto n = std::get_if<int64_t>(&*v)) {
        char hex[24];
        snprintf(hex, sizeof hex, "&H%llX", static_cast<unsigned long long>(*n));
        return hex;
    }
    if (auto s = std::get_if<std::string>(&*v)) return "\"" + *s + "\"";
    return "@" + std::get<ui::PictureName>(*v).name;
}

Value Pic(const char* name) {
    return ui::PictureName{name};
}

// ---- where each control lies: type, container, left, top, width, height (twips)

struct Place {
    const char* window;
    const char* name;
    const char* type;
    const char* container;
    ui::RectTw rect;
};

const Place kPlaces[] = {
    {"frmMain", "lblTitle", "Label", "frmMain", {120, 360, 5055, 255}},
    {"frmMain", "lblTooltip", "Label", "frmMain", {240, 3600, 4695, 255}},
    {"frmMain", "cmdAnterior", "Boton", "frmMain", {210, 3920, 1560, 405}},
    {"frmMain", "cmdSiguiente", "Boton", "frmMain", {1850, 3920, 1560, 405}},
    {"frmMain", "cmdSalir", "Boton", "frmMain", {3480, 3920, 1560, 405}},
    {"frmMain", "lblSeccion0", "Label", "frmSeccion(0)", {120, 120, 4695, 375}},
    {"frmMain", "cmbLanguages", "ImageCombo", "frmSeccion(0)", {1200, 480, 2655, 255}},
    {"frmMain", "lblSeccion1", "Label", "frmSeccion(1)", {120, 120, 4815, 2655}},
    {"frmMain", "chkUpdate", "check", "frmSeccion(1)", {480, 1695, 195, 195}},
    {"frmMain", "lblUpdateCheck", "Label", "frmSeccion(1)", {840, 1680, 3615, 255}},
    {"frmMain", "lblSeccion2", "Label", "frmSeccion(2)", {120, 120, 4815, 1815}},
    {"frmMain", "txtPath", "Texto", "frmSeccion(2)", {120, 1800, 4815, 255}},
    {"frmMain", "cmdRuta", "Boton", "frmSeccion(2)", {3000, 2160, 1935, 405}},
    {"frmMain", "lblSeccion5", "Label", "frmSeccion(5)", {120, 120, 4815, 975}},
    {"frmMain", "imgUpdate", "Image", "frmSeccion(5)", {2040, 1080, 690, 735}},
    {"frmMain", "barUpdate", "Barra", "frmSeccion(5)", {240, 1920, 4575, 210}},
    {"frmMain", "lblUpdateInfo", "Label", "frmSeccion(5)", {240, 2160, 4575, 495}},
    {"frmMain", "lblSeccion6", "Label", "frmSeccion(6)", {120, 120, 4815, 855}},
    {"frmMain", "barInstall", "Barra", "frmSeccion(6)", {240, 1920, 4575, 210}},
    {"frmMain", "lblInstallInfo", "Label", "frmSeccion(6)", {240, 2160, 4575, 495}},
    {"frmMain", "lblSeccion7", "Label", "frmSeccion(7)", {120, 120, 4815, 975}},
    {"frmMain", "Check1", "check", "frmSeccion(7)", {480, 1440, 195, 195}},
    {"frmMain", "lblCreate1", "Label", "frmSeccion(7)", {840, 1420, 3615, 255}},
    {"frmMain", "Check2", "check", "frmSeccion(7)", {480, 1680, 195, 195}},
    {"frmMain", "lblCreate2", "Label", "frmSeccion(7)", {840, 1660, 3615, 255}},
    {"frmMain", "Check3", "check", "frmSeccion(7)", {480, 1920, 195, 195}},
    {"frmMain", "lblCreate3", "Label", "frmSeccion(7)", {840, 1900, 3615, 255}},
    {"frmMain", "Check4", "check", "frmSeccion(7)", {480, 2160, 195, 195}},
    {"frmMain", "lblRun", "Label", "frmSeccion(7)", {840, 2140, 3615, 255}},
    {"frmMain", "lblSeccion8", "Label", "frmSeccion(8)", {120, 120, 4815, 2655}},
    {"frmFolders", "TreeFolder1", "TreeFolder", "frmFolders", {280, 280, 3920, 3420}},
    {"frmFolders", "cmdAceptar", "Boton", "frmFolders", {240, 3840, 1920, 405}},
    {"frmFolders", "cmdSalir", "Boton", "frmFolders", {2280, 3840, 1920, 405}},
    {"frmDialog", "lblText", "Label", "frmDialog", {240, 240, 3975, 735}},
    {"frmDialog", "cmdAceptar", "Boton", "frmDialog", {220, 1000, 1920, 405}},
    {"frmDialog", "cmdSalir", "Boton", "frmDialog", {2300, 1000, 1920, 405}},
};

TEST(ShippedDefinitions, EveryControlLiesWhereTheDesignPutsIt) {
    for (const Place& p : kPlaces) {
        const Found f = Find(Window(p.window), p.name);
        ASSERT_NE(f.control, nullptr) << p.window << "." << p.name;
        EXPECT_EQ(f.control->type, p.type) << p.window << "." << p.name;
        EXPECT_EQ(f.container ? f.container->name : "", p.container) << p.window << "." << p.name;
        EXPECT_EQ(f.control->rect, p.rect) << p.window << "." << p.name;
    }
}

TEST(ShippedDefinitions, EveryPageFrameLiesOnOneSpotHiddenOnItsBackground) {
    for (int page : {0, 1, 2, 5, 6, 7, 8}) {
        const std::string name = "frmSeccion(" + std::to_string(page) + ")";
        const Found f = Find(Window("frmMain"), name);
        ASSERT_NE(f.control, nullptr) << name;
        EXPECT_EQ(f.control->type, "Frame") << name;
        EXPECT_EQ(f.control->rect, (ui::RectTw{120, 720, 5060, 2895})) << name;
        EXPECT_EQ(Show(Stored(*f.control, "BackColor")), "&HEEEEEE") << name;
    }
}

// ---- stored settings: a value, or none stored at all

struct Setting {
    const char* window;
    const char* control;
    const char* key;
    std::optional<Value> value; // none: the key must not be stored
};

// The label settings that hold unless the design says otherwise: transparent, the blue text
// colour, wrapping, the standard font, left alignment.
std::vector<Setting> LabelSettings(const char* window, const char* label,
                                   Value foreColor = int64_t(0x984E00)) {
    return {{window, label, "BackStyle", int64_t(0)},  {window, label, "ForeColor", foreColor},
            {window, label, "WordWrap", true},         {window, label, "FontName", std::nullopt},
            {window, label, "FontSize", std::nullopt}, {window, label, "FontBold", std::nullopt},
            {window, label, "Alignment", std::nullopt}};
}

// A button: its stored caption, its icon pair (the disabled one the grey twin of the
// enabled one), and no stored Enabled, so that it starts enabled.
std::vector<Setting> ButtonSettings(const char* window, const char* button, const char* text,
                                    const char* icon) {
    return {{window, button, "Text", std::string(text)},
            {window, button, "IconEnabled", Pic(icon)},
            {window, button, "IconDisabled", ui::PictureName{std::string(icon) + "_OFF"}},
            {window, button, "Enabled", std::nullopt}};
}

std::vector<Setting> AllSettings() {
    std::vector<Setting> all = {
        {"frmMain", "frmMain", "Caption", std::string("QTV Installer")},
        {"frmMain", "frmMain", "Picture", Pic("FRMMAIN")},
        {"frmMain", "frmMain", "Icon", std::string("PROGRAM")},
        {"frmMain", "frmMain", "ShowInTaskbar", std::nullopt}, // shown there by default
        {"frmMain", "frmMain", "StartUpPosition", int64_t(2)}, // centred on the screen
        {"frmFolders", "frmFolders", "Picture", Pic("FRMFOLDERS")},
        {"frmFolders", "frmFolders", "Icon", std::nullopt},
        {"frmFolders", "frmFolders", "ShowInTaskbar", false},
        {"frmFolders", "frmFolders", "StartUpPosition", int64_t(1)}, // centred on its owner
        {"frmDialog", "frmDialog", "Picture", Pic("FRMDIALOG")},
        {"frmDialog", "frmDialog", "Icon", std::nullopt},
        {"frmDialog", "frmDialog", "ShowInTaskbar", false},
        {"frmDialog", "frmDialog", "StartUpPosition", int64_t(1)},
        // the title line: white, bold 12 point "MS Sans Serif", centred
        {"frmMain", "lblTitle", "BackStyle", int64_t(0)},
        {"frmMain", "lblTitle", "ForeColor", int64_t(0xFFFFFF)},
        {"frmMain", "lblTitle", "FontName", std::string("MS Sans Serif")},
        {"frmMain", "lblTitle", "FontSize", int64_t(12)},
        {"frmMain", "lblTitle", "FontBold", true},
        {"frmMain", "lblTitle", "Alignment", int64_t(2)},
        // the language list: "None", entry 0, no stored Enabled
        {"frmMain", "cmbLanguages", "Text", std::string("None")},
        {"frmMain", "cmbLanguages", "SelectedIndex", int64_t(0)},
        {"frmMain", "cmbLanguages", "Enabled", std::nullopt},
        {"frmMain", "chkUpdate", "Checked", true},
        {"frmMain", "Check1", "Checked", true},
        {"frmMain", "Check2", "Checked", true},
        {"frmMain", "Check3", "Checked", true},
        {"frmMain", "Check4", "Checked", true},
        // the path box: its colours, and empty at start
        {"frmMain", "txtPath", "BorderColor", int64_t(0xE4AB85)},
        {"frmMain", "txtPath", "BackColor", int64_t(0xF8E4D8)},
        {"frmMain", "txtPath", "ForeColor", int64_t(0)},
        {"frmMain", "txtPath", "Text", std::string()},
        {"frmMain", "imgUpdate", "Picture", Pic("UPDATE")},
        {"frmMain", "imgUpdate", "Visible", false},
        {"frmMain", "barUpdate", "Visible", false},
        {"frmMain", "barInstall", "Visible", std::nullopt},
        {"frmMain", "lblUpdateInfo", "Caption", std::string("...")},
        {"frmMain", "lblInstallInfo", "Caption", std::string("...")},
    };
    for (const char* label :
         {"lblTooltip", "lblSeccion0", "lblSeccion1", "lblUpdateCheck", "lblSeccion2", "lblSeccion5",
          "lblSeccion7", "lblCreate1", "lblCreate2", "lblCreate3", "lblRun", "lblSeccion8"})
        for (Setting& s : LabelSettings("frmMain", label))
            all.push_back(s);
    for (const char* grey : {"lblUpdateInfo", "lblInstallInfo"})
        for (Setting& s : LabelSettings("frmMain", grey, int64_t(0x808080)))
            all.push_back(s);
    for (Setting& s : LabelSettings("frmMain", "lblSeccion6", int64_t(0x80000001))) // system colour 1
        all.push_back(s);
    // the question's font is left open: only its background, colour and wrapping are fixed
    for (Setting& s : LabelSettings("frmDialog", "lblText"))
        if (s.value) all.push_back(s);
    // the buttons: the small windows' Exit shares the wizard's pair, their OK one green tick
    const std::vector<Setting> buttons[] = {
        ButtonSettings("frmMain", "cmdRuta", "Escoger ruta", "ICON_FOLDER"),
        ButtonSettings("frmMain", "cmdAnterior", "Anterior", "ICON_BACK"),
        ButtonSettings("frmMain", "cmdSiguiente", "Siguiente", "ICON_NEXT"),
        ButtonSettings("frmMain", "cmdSalir", "&Salir", "ICON_EXIT"),
        ButtonSettings("frmFolders", "cmdAceptar", "Siguiente", "ICON_TICK"),
        ButtonSettings("frmFolders", "cmdSalir", "&Salir", "ICON_EXIT"),
        ButtonSettings("frmDialog", "cmdAceptar", "Siguiente", "ICON_TICK"),
        ButtonSettings("frmDialog", "cmdSalir", "&Salir", "ICON_EXIT"),
    };
    for (const auto& button : buttons)
        all.insert(all.end(), button.begin(), button.end());
    return all;
}

TEST(ShippedDefinitions, EveryStoredSettingAndIconIsTheDesignsOne) {
    for (const Setting& s : AllSettings()) {
        const Found f = Find(Window(s.window), s.control);
        ASSERT_NE(f.control, nullptr) << s.window << "." << s.control;
        EXPECT_EQ(Show(Stored(*f.control, s.key)), Show(s.value))
            << s.window << "." << s.control << " " << s.key;
    }
}

TEST(ShippedDefinitions, TheSmallWindowsButtonsShareTheirIconPairs) {
    auto pair = [](const char* window, const char* button) {
        const ui::ControlDef& c = *Find(Window(window), button).control;
        return Show(Stored(c, "IconEnabled")) + " " + Show(Stored(c, "IconDisabled"));
    };
    EXPECT_EQ(pair("frmFolders", "cmdSalir"), pair("frmMain", "cmdSalir"));
    EXPECT_EQ(pair("frmDialog", "cmdSalir"), pair("frmMain", "cmdSalir"));
    EXPECT_EQ(pair("frmDialog", "cmdAceptar"), pair("frmFolders", "cmdAceptar"));
    EXPECT_NE(pair("frmFolders", "cmdAceptar"), pair("frmFolders", "cmdSalir"));
}

// ---- the manifest: the highest available level, and common controls 6

TEST(ShippedManifest, AsksForTheHighestAvailableLevelAndCommonControls6) {
    const std::string manifest = Program().Resource(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"highestAvailable\" uiAccess=\"false\"/>"),
              std::string::npos)
        << manifest;
    EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos);
    const size_t controls = manifest.find("name=\"Microsoft.Windows.Common-Controls\"");
    ASSERT_NE(controls, std::string::npos) << manifest;
    const size_t end = manifest.find("/>", controls);
    const std::string identity =
        manifest.substr(manifest.rfind('<', controls), end - manifest.rfind('<', controls));
    EXPECT_NE(identity.find("version=\"6.0.0.0\""), std::string::npos) << identity;
    EXPECT_NE(identity.find("publicKeyToken=\"6595b64144ccf1df\""), std::string::npos) << identity;
}

} // namespace
