// The controls' properties, layout, events and persisted settings, through their interfaces.
// (Real mouse and keyboard input is in controls_gui_test.)
#include "FakeFolders.h"

#include "controls/Barra.h"
#include "controls/Boton.h"
#include "controls/ImageCombo.h"
#include "controls/Register.h"
#include "controls/Texto.h"
#include "controls/TreeFolder.h"
#include "controls/check.h"

#include "ui/App.h"
#include "ui/Error.h"
#include "ui/Form.h"
#include "ui/Loader.h"
#include "ui/MsgBox.h"

#include <gtest/gtest.h>

#include <regex>

using namespace controls;
using controlstest::FakeFolders;
using controlstest::SampleFolders;

namespace {

class Host : public ::testing::Test {
  protected:
    Host() {
        ui::Init();
        form.Move(-30000, 0, 9000, 6000); // off the screen: these tests run beside tests with real input
    }
    template <class T> T& Make(int w, int h) {
        T& c = form.Add<T>("c" + std::to_string(++count));
        c.Move(120, 120, w, h);
        return c;
    }
    std::vector<std::string> Announce(ui::UserControl& c) {
        announced.clear();
        c.PropertyChangedHook = [this](const std::string& n) { announced.push_back(n); };
        return announced;
    }
    ui::Form form;
    int count = 0;
    std::vector<std::string> announced;
};

template <class T> const T& Part(const ui::Container& c, const char* name) {
    auto* p = dynamic_cast<const T*>(c.Find(name));
    if (!p) throw std::runtime_error(std::string("no part ") + name);
    return *p;
}

ui::Picture Res(const char* name) {
    return ui::Picture::FromResource(name);
}

// ---- artwork

// Reads a bitmap's pixels as 0x00RRGGBB.
std::vector<uint32_t> Pixels(const ui::Picture& p) {
    const SIZE s = p.SizePx();
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = s.cx;
    bi.bmiHeader.biHeight = -s.cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> px(s.cx * s.cy);
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, p.Bitmap(), 0, s.cy, px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    for (uint32_t& v : px)
        v &= 0xFFFFFF;
    return px;
}

TEST(Artwork, SizesAndCleanMagentaCutOut) {
    struct Art {
        const char* name;
        int w, h;
    };
    const Art art[] = {
        {"BOTON_LEFT", 8, 27},        {"BOTON_MIDDLE", 1, 27},   {"BOTON_RIGHT", 9, 27},
        {"COMBO_ARROW", 17, 17},      {"COMBO_LEFT", 5, 17},     {"BARRA_LEFT", 6, 14},
        {"BARRA_CENTER", 1, 14},      {"BARRA_RIGHT", 6, 14},    {"BARRA_BLOCK", 10, 6},
        {"CHECK_ON", 13, 13},         {"CHECK_OFF", 13, 13},     {"TREE_FLOPPY", 16, 16},
        {"TREE_DISK", 16, 16},        {"TREE_CD", 16, 16},       {"TREE_FOLDER", 16, 16},
        {"TREE_FOLDER_OPEN", 16, 16}, {"ICON_FOLDER", 18, 18},   {"ICON_FOLDER_OFF", 18, 18},
        {"ICON_BACK", 18, 18},        {"ICON_BACK_OFF", 18, 18}, {"ICON_NEXT", 18, 18},
        {"ICON_NEXT_OFF", 18, 18},    {"ICON_EXIT", 18, 18},     {"ICON_EXIT_OFF", 18, 18},
        {"ICON_TICK", 18, 18},        {"ICON_TICK_OFF", 18, 18},
    };
    for (const Art& a : art) {
        const ui::Picture p = Res(a.name);
        ASSERT_FALSE(p.Empty()) << a.name;
        EXPECT_EQ(p.SizePx().cx, a.w) << a.name;
        EXPECT_EQ(p.SizePx().cy, a.h) << a.name;
        const std::string name = a.name;
        const bool disabledTwin = name.starts_with("ICON_") && name.ends_with("_OFF");
        for (uint32_t v : Pixels(p)) {
            const int r = v >> 16, g = (v >> 8) & 0xFF, b = v & 0xFF;
            if (v == 0xFF00FF) continue;
            // no blend of magenta into its neighbours: a cut-out pixel is exactly magenta
            EXPECT_FALSE(r > 0xC0 && b > 0xC0 && g < 0x80) << a.name << std::hex << " " << v;
            if (disabledTwin) {
                EXPECT_TRUE(r == g && g == b) << a.name << " is not grey: " << std::hex << v;
            }
        }
    }
    EXPECT_EQ(Pixels(Res("BARRA_BLOCK"))[10 * 3 + 5], 0x2EB82Eu); // the block's green
    EXPECT_EQ(Pixels(Res("BOTON_MIDDLE"))[13], 0xEEEEEEu);        // the button's face
}

// ---- forced sizes

TEST_F(Host, HostResizeGetsForcedSizesBack) {
    struct Case {
        const char* what;
        ui::Control* control;
        int askW, askH, wantW, wantH;
    };
    auto& boton = Make<Boton>(1560, 405);
    auto& barra = Make<Barra>(4575, 210);
    auto& box = Make<check>(195, 195);
    auto& combo = Make<ImageCombo>(2655, 255);
    auto& texto = Make<Texto>(4815, 255);
    const Case cases[] = {
        {"Boton keeps its width, height 405", &boton, 2000, 1000, 2000, 405},
        {"Boton from a low height", &boton, 1935, 15, 1935, 405},
        {"Barra keeps its width, height 210", &barra, 3000, 600, 3000, 210},
        {"check is always 195 square", &box, 500, 30, 195, 195},
        {"closed ImageCombo is 255 high", &combo, 3000, 2300, 3000, 255},
        {"Texto takes any size", &texto, 3000, 600, 3000, 600},
    };
    for (const Case& c : cases) {
        c.control->Move(300, 300, c.askW, c.askH);
        EXPECT_EQ(c.control->Width(), c.wantW) << c.what;
        EXPECT_EQ(c.control->Height(), c.wantH) << c.what;
        RECT r;
        GetClientRect(static_cast<ui::Window*>(c.control)->Hwnd(), &r);
        EXPECT_EQ(r.bottom, ui::TwipsToPx(c.wantH)) << c.what << " (pixels)";
    }
}

// ---- Boton

TEST_F(Host, BotonLayoutAtEachWidth) {
    auto& b = Make<Boton>(1560, 405);
    for (int w : {1560, 1920, 1935, 3000}) {
        b.SetWidth(w);
        EXPECT_EQ(Part<ui::Image>(b, "Image1").Bounds(), (ui::RectTw{0, 0, 120, 405})) << w;
        EXPECT_EQ(Part<ui::Image>(b, "Image2").Bounds(), (ui::RectTw{120, 0, w - 255, 405})) << w;
        EXPECT_EQ(Part<ui::Image>(b, "Image3").Bounds(), (ui::RectTw{w - 135, 0, 135, 405})) << w;
        EXPECT_EQ(Part<ui::Label>(b, "lblTexto").Bounds(), (ui::RectTw{520, 90, w - 520, 210})) << w;
        EXPECT_EQ(Part<ui::Label>(b, "lblAccion").Bounds(), (ui::RectTw{0, 0, w, 405})) << w;
        EXPECT_EQ(Part<ui::Image>(b, "Imagen").Left(), 160);
        EXPECT_EQ(Part<ui::Image>(b, "Imagen").Top(), 60);
    }
}

TEST_F(Host, BotonEnabledSwitchesColourIconAndOverlay) {
    auto& b = Make<Boton>(1560, 405);
    b.ReadProperties(ui::PropertyBag{});
    const ui::Picture on = Res("ICON_NEXT"), off = Res("ICON_NEXT_OFF");
    b.SetIconEnabled(on);
    b.SetIconDisabled(off);
    const auto& caption = Part<ui::Label>(b, "lblTexto");
    const auto& icon = Part<ui::Image>(b, "Imagen");
    const auto& overlay = Part<ui::Label>(b, "lblAccion");

    Announce(b);
    b.SetEnabled(false);
    EXPECT_EQ(caption.ForeColor(), 0x888888u);
    EXPECT_TRUE(icon.GetPicture() == off);
    EXPECT_FALSE(overlay.Enabled());
    EXPECT_EQ(icon.Bounds().width, 270); // 18 px

    b.SetIconEnabled(Res("ICON_BACK")); // changes nothing on screen while disabled
    EXPECT_TRUE(icon.GetPicture() == off);

    b.SetEnabled(true);
    EXPECT_EQ(caption.ForeColor(), 0u);
    EXPECT_TRUE(icon.GetPicture() == b.IconEnabled());
    EXPECT_TRUE(overlay.Enabled());
    EXPECT_EQ(announced, (std::vector<std::string>{"Enabled", "IconEnabled", "Enabled"}));
}

TEST_F(Host, BotonTextWriteChangesOnlyTheCaption) {
    auto& b = Make<Boton>(1560, 405);
    b.ReadProperties(ui::PropertyBag{});
    b.SetIconEnabled(Res("ICON_TICK"));
    const ui::RectTw before = Part<ui::Label>(b, "lblTexto").Bounds();
    Announce(b);
    b.SetText("Siguiente");
    EXPECT_EQ(b.Text(), "Siguiente");
    EXPECT_EQ(Part<ui::Label>(b, "lblTexto").Bounds(), before);
    EXPECT_EQ(Part<ui::Label>(b, "lblTexto").ForeColor(), 0u);
    EXPECT_TRUE(Part<ui::Image>(b, "Imagen").GetPicture() == b.IconEnabled());
    EXPECT_EQ(announced, std::vector<std::string>{"Text"});
}

TEST_F(Host, BotonLoadsStoredDisabledStateWithItsIcon) {
    auto& b = Make<Boton>(1560, 405);
    ui::PropertyBag bag;
    bag.Set("Enabled", false);
    bag.Set("IconEnabled", Res("ICON_EXIT"));
    bag.Set("IconDisabled", Res("ICON_EXIT_OFF"));
    Announce(b);
    b.ReadProperties(bag);
    EXPECT_EQ(bag.ReadLog(), (std::vector<std::string>{"Text", "Enabled", "IconEnabled", "IconDisabled"}));
    EXPECT_EQ(announced,
              (std::vector<std::string>{"IconEnabled", "IconDisabled"})); // Text, Enabled go straight in
    EXPECT_EQ(b.Text(), "Texto");
    EXPECT_FALSE(b.Enabled());
    EXPECT_EQ(Part<ui::Label>(b, "lblTexto").ForeColor(), 0x888888u);
    EXPECT_FALSE(Part<ui::Label>(b, "lblAccion").Enabled());
    EXPECT_EQ(Part<ui::Image>(b, "Imagen").GetPicture().Name(), "ICON_EXIT_OFF");
}

// ---- ImageCombo

class Combo : public Host {
  protected:
    Combo() : combo(Make<ImageCombo>(2655, 255)), flags(16) {
        for (const char* p : {"TREE_FLOPPY", "TREE_DISK", "TREE_CD"})
            flags.Add(Res(p));
        combo.ReadProperties(ui::PropertyBag{});
        combo.SetImageList(flags);
        combo.AddItem("English", 1, 1);
        combo.AddItem("Espa\xF1ol", 2, 2);
        combo.AddItem("Portugu\xEAs", 3, 3);
        combo.IndexChanged = [this] {
            log.push_back("IndexChanged " + combo.SelectedIndex() + " " + combo.Text());
        };
        combo.PropertyChangedHook = [this](const std::string& n) { log.push_back(n); };
    }
    ImageCombo& combo;
    ui::ImageList flags;
    std::vector<std::string> log;
};

TEST_F(Combo, SelectedIndexWriteShowsItemThenRaisesThenAnnounces) {
    combo.SetSelectedIndex("1");
    EXPECT_EQ(combo.Text(), "       Espa\xF1ol");
    EXPECT_FALSE(combo.ShownIcon().Empty());
    EXPECT_EQ(log, (std::vector<std::string>{"Text", "IndexChanged 1        Espa\xF1ol", "SelectedIndex"}));
    log.clear();
    combo.SetSelectedIndex("1"); // the same index raises again
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(Combo, MinusOneEmptiesTextKeepsIcon) {
    combo.SetSelectedIndex("2");
    const ui::Picture icon = combo.ShownIcon();
    log.clear();
    combo.SetSelectedIndex("-1");
    EXPECT_EQ(combo.SelectedIndex(), "-1");
    EXPECT_EQ(combo.Text(), "");
    EXPECT_TRUE(combo.ShownIcon() == icon);
    EXPECT_EQ(log, (std::vector<std::string>{"Text", "IndexChanged -1 ", "SelectedIndex"}));
}

// The index text is converted as the platform converts a text to a 16-bit integer: blanks and a
// sign are allowed, a fraction is rounded half to even, in the user's decimal separator.
TEST(ToInt16, ConvertsAsThePlatformDoes) {
    char sep[8] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, sep, sizeof sep);
    const std::string d = sep;
    const std::pair<std::string, int16_t> cases[] = {
        {"2", 2},           {" 1 ", 1},         {"+2", 2},           {"-1", -1},       {"1" + d + "6", 2},
        {"2" + d + "5", 2}, {"1" + d + "5", 2}, {"-0" + d + "4", 0}, {"32767", 32767}, {"-32768", -32768},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(ToInt16(text), want) << text;
}

TEST_F(Combo, BadIndexWritesFailAsTheListDoes) {
    combo.SetSelectedIndex("0");
    log.clear();
    struct Case {
        const char* value;
        int error;
        const char* indexAfter; // stored before the failure, or unchanged
    };
    const Case cases[] = {
        {"abc", ui::err::kTypeMismatch, "0"},   {"", ui::err::kTypeMismatch, "0"},
        {"40000", ui::err::kOverflow, "0"},     {"-32769", ui::err::kOverflow, "0"},
        {"3", ui::err::kIndexOutOfBounds, "3"}, {"32767", ui::err::kOverflow, "32767"},
    };
    for (const Case& c : cases) {
        try {
            combo.SetSelectedIndex(c.value);
            ADD_FAILURE() << c.value << " was taken";
        } catch (const ui::Error& e) {
            EXPECT_EQ(e.Number(), c.error) << c.value;
        }
        EXPECT_EQ(combo.SelectedIndex(), c.indexAfter) << c.value;
        EXPECT_EQ(combo.Text(), "       English") << c.value;
        combo.SetSelectedIndex("0");
    }
    for (const std::string& entry : log)
        EXPECT_EQ(entry.find("IndexChanged 3"), std::string::npos);
}

TEST_F(Combo, ItemMethodsChangeNeitherSelectionNorText) {
    combo.SetSelectedIndex("2");
    log.clear();
    combo.DeleteItem(1);
    EXPECT_EQ(combo.SelectedIndex(), "2"); // now names no item
    EXPECT_EQ(combo.Text(), "       Portugu\xEAs");
    EXPECT_TRUE(log.empty());
    EXPECT_THROW(combo.DeleteItem(5), ui::Error);
    EXPECT_THROW(combo.AddItem("x", 4, 1), ui::Error); // beyond count + 1
    EXPECT_THROW(combo.AddItem("x", 1, 9), ui::Error); // no such picture
    EXPECT_EQ(combo.List().Count(), 2);
}

TEST_F(Combo, EnabledGreysTheTextOnly) {
    combo.SetEnabled(false);
    EXPECT_FALSE(combo.Enabled());
    EXPECT_FALSE(Part<ui::Label>(combo, "lblTexto").Enabled());
    EXPECT_TRUE(Part<ui::Image>(combo, "Boton").Enabled());
    EXPECT_TRUE(Part<ui::Image>(combo, "Image1").Enabled());
    EXPECT_EQ(log, std::vector<std::string>{"Enabled"});
}

TEST_F(Combo, StoredIndexIsTakenWithoutEventOrLookUp) {
    ui::PropertyBag bag;
    bag.Set("Text", std::string("None"));
    bag.Set("SelectedIndex", int64_t{0});
    combo.ReadProperties(bag);
    EXPECT_EQ(bag.ReadLog(), (std::vector<std::string>{"Text", "Enabled", "SelectedIndex"}));
    EXPECT_EQ(combo.SelectedIndex(), "0");
    EXPECT_EQ(combo.Text(), "None");
    EXPECT_TRUE(combo.ShownIcon().Empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(Combo, ClosedLayoutFollowsWidth) {
    combo.SetWidth(3000);
    EXPECT_EQ(Part<ui::Image>(combo, "Boton").Bounds(), (ui::RectTw{2745, 0, 255, 255}));
    EXPECT_EQ(Part<ui::Shape>(combo, "Borde1").Bounds(), (ui::RectTw{0, 0, 2760, 255}));
    EXPECT_EQ(Part<ui::Label>(combo, "lblTexto").Bounds(), (ui::RectTw{75, 15, 2670, 225}));
    EXPECT_FALSE(Part<ui::Shape>(combo, "Borde2").Visible());
}

// ---- Barra

TEST_F(Host, BarraSweepsAndWrapsAtItsWidth) {
    auto& bar = Make<Barra>(4575, 210);
    EXPECT_EQ(bar.BlockLeft(), 65);
    std::vector<int> seen;
    for (int i = 0; i < 44; ++i) {
        bar.Step();
        seen.push_back(bar.BlockLeft());
    }
    EXPECT_EQ(seen.front(), 165);
    EXPECT_EQ(seen[42], 4365);
    EXPECT_EQ(seen[43], 65); // the 44th tick wraps
    for (size_t i = 1; i < 43; ++i)
        EXPECT_EQ(seen[i], seen[i - 1] + 100);
}

TEST_F(Host, BarraLayoutAndNarrowBars) {
    auto& bar = Make<Barra>(4575, 210);
    EXPECT_EQ(Part<ui::Image>(bar, "Right").Bounds(), (ui::RectTw{4485, 0, 90, 210}));
    EXPECT_EQ(Part<ui::Image>(bar, "Center").Bounds(), (ui::RectTw{95, 0, 4390, 210}));
    EXPECT_EQ(Part<ui::Image>(bar, "Left").Bounds(), (ui::RectTw{0, 0, 90, 210}));
    EXPECT_EQ(Part<ui::Image>(bar, "Bar").Bounds(), (ui::RectTw{65, 60, 150, 90}));

    for (int i = 0; i < 10; ++i)
        bar.Step();
    bar.SetWidth(1000); // a resize moves the wrap, not the block
    EXPECT_EQ(bar.BlockLeft(), 1065);
    bar.Step();
    EXPECT_EQ(bar.BlockLeft(), 65);

    bar.SetWidth(280); // W - 215 <= 65: every tick puts the block back
    for (int i = 0; i < 3; ++i) {
        bar.Step();
        EXPECT_EQ(bar.BlockLeft(), 65);
    }
}

TEST_F(Host, BarraMovesOnlyWhileStartedAndServed) {
    auto& bar = Make<Barra>(4575, 210);
    form.Show();
    ui::DoEvents();
    EXPECT_FALSE(bar.Running());
    bar.Start(true);
    bar.Start(true); // starting a running bar changes nothing
    const DWORD end = GetTickCount() + 3000;
    while (bar.BlockLeft() == 65 && static_cast<int>(end - GetTickCount()) > 0) {
        ui::DoEvents();
        Sleep(10);
    }
    EXPECT_GT(bar.BlockLeft(), 65);
    bar.Start(false);
    const int frozen = bar.BlockLeft();
    for (int i = 0; i < 30; ++i) {
        ui::DoEvents();
        Sleep(10);
    }
    EXPECT_EQ(bar.BlockLeft(), frozen);
}

// A host that starts its bar again at every step of its work must not hold the block back.
TEST_F(Host, BarraStartedAgainWhileRunningKeepsStepping) {
    auto& bar = Make<Barra>(4575, 210);
    form.Show();
    bar.Start(true);
    const DWORD end = GetTickCount() + 3000;
    while (bar.BlockLeft() == 65 && static_cast<int>(end - GetTickCount()) > 0) {
        bar.Start(true);
        ui::DoEvents();
        Sleep(20);
    }
    EXPECT_GT(bar.BlockLeft(), 65);
    bar.Start(false);
}

// ---- Texto

TEST_F(Host, TextoMarginsAtAnySize) {
    auto& t = Make<Texto>(4815, 255);
    for (auto [w, h] : {std::pair{4815, 255}, {3000, 600}, {240, 120}}) {
        t.Move(120, 120, w, h);
        EXPECT_EQ(Part<ui::Shape>(t, "Borde").Bounds(), (ui::RectTw{0, 0, w, h}));
        const auto& inner = Part<ui::TextBox>(t, "tbTexto");
        EXPECT_EQ(inner.Bounds(), (ui::RectTw{60, 30, w - 120, h - 60}));
        RECT r;
        GetWindowRect(inner.Hwnd(), &r);
        POINT topLeft{r.left, r.top};
        ScreenToClient(t.Hwnd(), &topLeft);
        EXPECT_EQ(topLeft.x, 4);
        EXPECT_EQ(topLeft.y, 2);
    }
}

TEST_F(Host, TextoDefaultsAndWrites) {
    auto& t = Make<Texto>(4815, 255);
    t.ReadProperties(ui::PropertyBag{});
    EXPECT_EQ(t.Text(), "Texto");
    EXPECT_EQ(t.MaxLength(), 0);
    EXPECT_TRUE(t.Enabled());
    EXPECT_FALSE(t.Locked());
    EXPECT_EQ(t.BorderColor(), 0x80000008u);
    EXPECT_EQ(t.BackColor(), 0xF1EFF0u);
    EXPECT_EQ(t.ForeColor(), 0xF1EFF0u);

    int changes = 0;
    t.Change = [&] { ++changes; };
    Announce(t);
    t.SetText("C:\\Program Files\\");
    EXPECT_EQ(changes, 1);
    t.SetBackColor(0xF8E4D8);
    EXPECT_EQ(t.BackColor(), 0xF8E4D8u);
    EXPECT_EQ(static_cast<const ui::Container&>(t).BackColor(), 0xF8E4D8u);
    t.SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(Part<ui::TextBox>(t, "tbTexto").Hwnd()));
    EXPECT_TRUE(IsWindowEnabled(t.Hwnd()));
    EXPECT_EQ(announced, (std::vector<std::string>{"Text", "BackColor", "Enabled"}));
}

// Every key released in the inner box raises KeyUp, also one that arrives as a system key.
TEST_F(Host, TextoKeyUpForEveryKeyReleased) {
    auto& t = Make<Texto>(4815, 255);
    std::vector<int16_t> released;
    t.KeyUp = [&](int16_t& code, int16_t&) { released.push_back(code); };
    struct Message {
        UINT msg;
        WPARAM key;
    };
    const Message messages[] = {{WM_KEYDOWN, 'A'},  {WM_KEYUP, 'A'},       {WM_SYSKEYDOWN, 'B'},
                                {WM_SYSKEYUP, 'B'}, {WM_SYSKEYUP, VK_F10}, {WM_CHAR, 'c'}};
    const HWND inner = Part<ui::TextBox>(t, "tbTexto").Hwnd();
    for (const Message& m : messages)
        SendMessageA(inner, m.msg, m.key, m.msg == WM_KEYUP || m.msg == WM_SYSKEYUP ? 0xC0000001 : 1);
    EXPECT_EQ(released, (std::vector<int16_t>{'A', 'B', VK_F10}));
}

TEST_F(Host, TextoLoadsInItsOrder) {
    auto& t = Make<Texto>(4815, 255);
    ui::PropertyBag bag;
    bag.Set("BackColor", int64_t{0xF8E4D8});
    t.ReadProperties(bag);
    EXPECT_EQ(bag.ReadLog(),
              (std::vector<std::string>{"Text", "MaxLength", "Enabled", "Locked", "BorderColor", "BackColor",
                                        "ForeColor", "BackColor"}));
    EXPECT_EQ(static_cast<const ui::Container&>(t).BackColor(), 0xF8E4D8u);
}

TEST_F(Host, TextoPassesItsFocusOnWhileEnabled) {
    auto& t = Make<Texto>(4815, 255);
    t.ReadProperties(ui::PropertyBag{});
    form.Show();
    const HWND inner = Part<ui::TextBox>(t, "tbTexto").Hwnd();
    t.SetFocus();
    EXPECT_EQ(GetFocus(), inner);
    form.SetFocus();
    t.SetEnabled(false);
    t.SetFocus();
    EXPECT_EQ(GetFocus(), t.Hwnd());
}

// ---- check

TEST_F(Host, CheckWritesAnnounceAndRedraw) {
    auto& box = Make<check>(195, 195);
    EXPECT_FALSE(box.Checked());
    EXPECT_EQ(box.Shown().Name(), "CHECK_OFF");
    box.ReadProperties(ui::PropertyBag{});
    EXPECT_FALSE(box.Checked());
    Announce(box);
    box.SetChecked(true);
    EXPECT_EQ(box.Shown().Name(), "CHECK_ON");
    box.SetChecked(true); // the same value still announces
    EXPECT_EQ(announced, (std::vector<std::string>{"Checked", "Checked"}));
}

// ---- persisted settings

struct RoundTrip {
    const char* type;
    std::function<void(ui::UserControl&)> configure;
    std::function<std::string(ui::UserControl&)> state;
};

TEST_F(Host, SavedSettingsLoadBackToTheSameStateAndDefaultsAreNotWritten) {
    const RoundTrip cases[] = {
        {"Boton",
         [](ui::UserControl& c) {
             auto& b = static_cast<Boton&>(c);
             b.SetText("&Salir");
             b.SetEnabled(false);
             b.SetIconEnabled(Res("ICON_EXIT"));
             b.SetIconDisabled(Res("ICON_EXIT_OFF"));
         },
         [](ui::UserControl& c) {
             auto& b = static_cast<Boton&>(c);
             return b.Text() + "|" + std::to_string(b.Enabled()) + "|" + b.IconEnabled().Name() + "|" +
                    b.IconDisabled().Name();
         }},
        {"ImageCombo",
         [](ui::UserControl& c) {
             auto& b = static_cast<ImageCombo&>(c);
             b.SetText("None");
             b.SetEnabled(false);
             b.SetSelectedIndex("-1");
         },
         [](ui::UserControl& c) {
             auto& b = static_cast<ImageCombo&>(c);
             return b.Text() + "|" + std::to_string(b.Enabled()) + "|" + b.SelectedIndex();
         }},
        {"Texto",
         [](ui::UserControl& c) {
             auto& t = static_cast<Texto&>(c);
             t.SetText("say \"hi\"");
             t.SetMaxLength(12);
             t.SetLocked(true);
             t.SetBorderColor(0xE4AB85);
             t.SetBackColor(0xF8E4D8);
             t.SetForeColor(0);
         },
         [](ui::UserControl& c) {
             auto& t = static_cast<Texto&>(c);
             return t.Text() + "|" + std::to_string(t.MaxLength()) + "|" + std::to_string(t.Enabled()) +
                    std::to_string(t.Locked()) + "|" + std::to_string(t.BorderColor()) + "|" +
                    std::to_string(t.BackColor()) + "|" + std::to_string(t.ForeColor());
         }},
        {"check", [](ui::UserControl& c) { static_cast<check&>(c).SetChecked(true); },
         [](ui::UserControl& c) { return std::to_string(static_cast<check&>(c).Checked()); }},
    };
    RegisterControls();
    for (const RoundTrip& rt : cases) {
        SCOPED_TRACE(rt.type);
        // Defaults: a control loaded from nothing saves nothing.
        ui::Form fresh;
        const std::string def = std::string("Begin Form f 0, 0, 6000, 3000\n  Begin ") + rt.type +
                                " c 0, 0, 3000, 405\n  End\nEnd\n";
        ui::LoadForm(fresh, "f", def);
        auto& blank = fresh.Get<ui::UserControl>("c");
        ui::PropertyBag none;
        blank.WriteProperties(none);
        EXPECT_EQ(none.Size(), 0u);
        if (auto* b = dynamic_cast<Boton*>(&blank)) {
            EXPECT_EQ(b->Text(), "Texto");
            EXPECT_TRUE(b->Enabled());
            EXPECT_TRUE(Part<ui::Image>(*b, "Imagen").GetPicture().Empty());
        }
        if (auto* t = dynamic_cast<Texto*>(&blank)) {
            EXPECT_EQ(t->Text(), "Texto");
        }
        if (auto* box = dynamic_cast<check*>(&blank)) {
            EXPECT_FALSE(box->Checked());
        }

        // Settings saved into a definition load back to the same state.
        rt.configure(blank);
        ui::PropertyBag saved;
        blank.WriteProperties(saved);
        const std::string text = std::string("Begin Form g 0, 0, 6000, 3000\n  Begin ") + rt.type +
                                 " c 0, 0, 3000, 405\n" + saved.Format("    ") + "  End\nEnd\n";
        ui::Form again;
        ui::LoadForm(again, "g", text);
        EXPECT_EQ(rt.state(again.Get<ui::UserControl>("c")), rt.state(blank)) << text;
    }
}

// ---- TreeFolder

class Tree : public Host {
  protected:
    TreeFolder& MakeTree(std::unique_ptr<FakeFolders> f) {
        fake = f.get();
        auto& t = form.Add<TreeFolder>("tree", std::move(f));
        t.Move(280, 280, 3920, 3420);
        return t;
    }
    FakeFolders* fake = nullptr;
};

TEST_F(Tree, DrivesBecomeRootNodesWithPlaceholders) {
    auto& t = MakeTree(SampleFolders());
    ui::TreeView& tv = t.Tree();
    struct Want {
        const char* key;
        const char* text;
        int picture;
    };
    const Want want[] = {
        {"A:", "A:", 1}, {"C:", "C: [DATA]", 2}, {"D:", "D:", 2}, {"E:", "E:", 3}, {"F:", "F:", 2}};
    ui::TreeView::Node n = tv.Root();
    for (const Want& w : want) {
        ASSERT_NE(n, nullptr) << w.key;
        EXPECT_EQ(tv.Key(n), w.key);
        EXPECT_EQ(tv.Text(n), w.text);
        EXPECT_EQ(tv.PictureOf(n), w.picture);
        EXPECT_EQ(tv.ChildCount(n), 1);
        EXPECT_EQ(tv.Text(tv.FirstChild(n)), "");
        EXPECT_FALSE(tv.Expanded(n));
        n = tv.NextSibling(n);
    }
    EXPECT_EQ(n, nullptr);
    EXPECT_EQ(t.Path(), "");
    EXPECT_EQ(tv.Find("c:"), tv.Find("C:")); // keys ignore case
}

// A network drive shows its network name, as the drive list has it, in place of a label.
TEST_F(Tree, DriveEntriesNameNetworkDrivesByTheirNetworkName) {
    struct Case {
        const char* drive;
        const char* networkName;
        const char* label;
        const char* entry;
    };
    const Case cases[] = {
        {"c:", "", "", "c:"},
        {"c:", "", "DATA", "c: [DATA]"},
        {"z:", "\\\\server\\share", "", "z: [\\\\server\\share]"},
        {"z:", "\\\\server\\share", "SHARED", "z: [\\\\server\\share]"},
        {"y:", "", "SHARED", "y: [SHARED]"}, // a network drive whose name cannot be read
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriveListEntry(c.drive, c.networkName, c.label), c.entry) << c.entry;

    auto f = std::make_unique<FakeFolders>();
    f->drives = {cases[2].entry, cases[4].entry};
    for (const std::string& entry : f->drives)
        f->types[entry] = DRIVE_REMOTE;
    ui::TreeView& tv = MakeTree(std::move(f)).Tree();
    EXPECT_EQ(tv.Text(tv.Find("Z:")), "Z: [\\\\server\\share]");
    EXPECT_EQ(tv.PictureOf(tv.Find("Z:")), TreeFolder::kOptical);
    EXPECT_EQ(tv.Text(tv.Find("Y:")), "Y: [SHARED]");
}

TEST(DrivePicture, ByDriveType) {
    const std::pair<UINT, int> cases[] = {{2, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 3}, {5, 3}, {6, 3}};
    for (auto [type, picture] : cases)
        EXPECT_EQ(DrivePicture(type), picture) << type;
}

TEST_F(Tree, DriveListFailureShowsErrorAndKeepsEarlierDrives) {
    std::vector<std::string> boxes;
    ui::SetMsgBoxHook([&](HWND, const std::string& text, const std::string&, UINT flags) {
        boxes.push_back(text + "|" + std::to_string(flags));
        return IDOK;
    });
    auto f = SampleFolders();
    f->drives = {"c:", "d: [BACKUP]", "c:", "f:"}; // a second c: cannot be added
    auto& t = MakeTree(std::move(f));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Error: 35602 ", 0), 0u) << boxes[0];
    EXPECT_EQ(boxes[0].substr(boxes[0].find('|')), "|0"); // OK only, no icon
    EXPECT_NE(t.Tree().Find("D:"), nullptr);
    EXPECT_EQ(t.Tree().Find("F:"), nullptr);

    boxes.clear();
    auto g = SampleFolders();
    g->drivesFailure = 70;
    MakeTree(std::move(g));
    EXPECT_EQ(boxes, std::vector<std::string>{"Error: 70 Permission denied|0"});
    ui::SetMsgBoxHook(nullptr);
}

TEST_F(Tree, PathWritesAndSetPathSelectExistingNodesOnly) {
    auto& t = MakeTree(SampleFolders());
    ui::TreeView& tv = t.Tree();
    struct Case {
        const char* write;
        const char* path;
        const char* selected; // key of the selected node afterwards
    };
    const Case cases[] = {
        {"C:\\Program Files", "C:\\Program Files\\", "C:"}, // no node below C: yet
        {"a:\\", "a:\\", "A:"},
        {"", "\\", "A:"}, // selects nothing
        {"C:\\Windows\\System32\\", "C:\\Windows\\System32\\", "C:"},
    };
    for (const Case& c : cases) {
        t.Path(c.write);
        EXPECT_EQ(t.Path(), c.path) << c.write;
        ASSERT_NE(tv.Selected(), nullptr) << c.write;
        EXPECT_EQ(tv.Key(tv.Selected()), c.selected) << c.write;
    }
    t.SetPath("no backslash"); // selects nothing, changes no Path
    EXPECT_EQ(tv.Key(tv.Selected()), "C:");
    t.SetPath("A:\\"); // the method selects but leaves Path
    EXPECT_EQ(tv.Key(tv.Selected()), "A:");
    EXPECT_EQ(t.Path(), "C:\\Windows\\System32\\");
}

TEST(PlatformFolders, DriveEntriesAndFolderListing) {
    auto source = PlatformFolderSource();
    const std::vector<std::string> drives = source->DriveEntries();
    ASSERT_FALSE(drives.empty());
    const std::regex entry(R"([a-z]:( \[.+\])?)");
    for (const std::string& d : drives)
        EXPECT_TRUE(std::regex_match(d, entry)) << d;
    EXPECT_NE(std::find_if(drives.begin(), drives.end(),
                           [](const std::string& d) { return d.rfind("c:", 0) == 0; }),
              drives.end());

    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string root = std::string(temp) + "qvtree" + std::to_string(GetCurrentProcessId());
    for (const char* sub : {"", "\\Beta", "\\Alpha", "\\Alpha\\Inner", "\\Hidden", "\\System", "\\Protected"})
        CreateDirectoryA((root + sub).c_str(), nullptr);
    SetFileAttributesA((root + "\\Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesA((root + "\\System").c_str(), FILE_ATTRIBUTE_SYSTEM);
    SetFileAttributesA((root + "\\Protected").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    CloseHandle(
        CreateFileA((root + "\\file.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));

    std::vector<std::string> subs = source->Subfolders(root + "\\");
    std::sort(subs.begin(), subs.end());
    // Hidden or system folders are listed; folders that are both belong to the system and are not.
    EXPECT_EQ(subs, (std::vector<std::string>{root + "\\Alpha", root + "\\Beta", root + "\\Hidden",
                                              root + "\\System"}));
    EXPECT_EQ(source->Subfolders(root + "\\Beta").size(), 0u);
    try {
        source->Subfolders(root + "\\missing\\");
        ADD_FAILURE() << "a missing folder was listed";
    } catch (const ui::Error& e) {
        EXPECT_EQ(e.Number(), ui::err::kPathNotFound);
    }
    DeleteFileA((root + "\\file.txt").c_str());
    for (const char* sub : {"\\Protected", "\\System", "\\Hidden"})
        SetFileAttributesA((root + sub).c_str(), FILE_ATTRIBUTE_NORMAL);
    for (const char* sub : {"\\Alpha\\Inner", "\\Alpha", "\\Beta", "\\Hidden", "\\System", "\\Protected", ""})
        RemoveDirectoryA((root + sub).c_str());
}

} // namespace
