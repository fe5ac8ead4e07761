// The toolkit on real windows: building windows from definitions (and refusing bad ones), the
// windowless controls under the real mouse, the hand cursor, timers and DoEvents.
#include "ui/App.h"
#include "ui/ImageList.h"
#include "ui/Loader.h"
#include "ui/Timer.h"
#include "ui/UserControl.h"
#include "ui/tests/Driver.h"

#include <gtest/gtest.h>

using uitest::ClickAt;
using uitest::Pump;
using uitest::PumpUntil;
using uitest::ScreenPoint;

namespace {

// A user control with one property of each kind, for the loader's checks.
class Probe : public ui::UserControl {
  public:
    using UserControl::UserControl;
    void ReadProperties(const ui::PropertyBag& bag) override {
        on = bag.ReadBool("On", false);
        count = bag.ReadInt16("Count", 0);
        icon = bag.ReadPicture("Icon");
    }
    bool on = false;
    int count = 0;
    ui::Picture icon;
};

void RegisterProbe() {
    ui::RegisterControlType("Probe", [](ui::Container& p) { return std::make_unique<Probe>(p); });
}

std::string Window(const std::string& body) {
    return "Begin Form frmProbe 0, 0, 3000, 3000\n" + body + "End\n";
}

TEST(LoadForm, BuildsControlsAndHandsUserControlsTheirProperties) {
    ui::Init();
    RegisterProbe();
    ui::Form form;
    bool loaded = false;
    form.Load = [&] { loaded = true; };
    ui::LoadForm(form, "frmProbe",
                 Window("  Caption = \"Probe\"\n"
                        "  Begin Frame fra 0, 0, 3000, 3000\n"
                        "    Begin Probe p 15, 30, 450, 600\n      On = True\n      Count = -3\n"
                        "      Icon = @PIC16\n      Visible = False\n    End\n"
                        "  End\n"
                        "  Begin ImageList ilFlags 0, 0, 0, 0\n    ListImage1 = @PIC16\n    ListImage2 = "
                        "@PIC16\n  End\n"));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(form.Get<ui::ImageList>("ilFlags").Count(), 2);
    EXPECT_EQ(form.Caption(), "Probe");
    auto& p = form.Get<Probe>("p"); // found through the frame
    EXPECT_TRUE(p.on);
    EXPECT_EQ(p.count, -3);
    EXPECT_EQ(p.icon.SizePx().cx, 16);
    EXPECT_FALSE(p.Visible());
    EXPECT_EQ(p.Bounds(), (ui::RectTw{15, 30, 450, 600}));
    RECT r;
    GetWindowRect(p.Hwnd(), &r);
    EXPECT_EQ(r.right - r.left, 30);
    EXPECT_EQ(r.bottom - r.top, 40);
}

TEST(LoadForm, BadDefinitionsFailWithWindowLineAndProblemAndLeaveNoControls) {
    ui::Init();
    RegisterProbe();
    struct Case {
        std::string body;
        int line;
        const char* problem;
    };
    const Case cases[] = {
        {"  Begin Butn b 0, 0, 100, 100\n  End\n", 2, "unknown control type \"Butn\""},
        {"  Begin Image i 0, 0, 100, 100\n    Picture = @NO_SUCH_PICTURE\n  End\n", 3,
         "picture NO_SUCH_PICTURE is missing"},
        {"  Begin Probe p 0, 0, 100, 100\n    On = \"yes\"\n  End\n", 3,
         "property On must be True or False, not a text"},
        {"  Begin Probe p 0, 0, 100, 100\n    Count = 70000\n  End\n", 3, "70000 is out of range"},
        {"  Begin Probe p 0, 0, 100, 100\n    Icon = 5\n  End\n", 3, "must be a picture, not a number"},
        {"  Begin Probe p 0, 0, 100, 100\n    Colour = 5\n  End\n", 3, "Probe p has no property Colour"},
        {"  Begin Label l 0, 0, 100, 100\n    Alignment = 7\n  End\n", 3, "Alignment must be 0, 1 or 2"},
        {"  Begin Label a 0, 0, 100, 100\n  End\n  Begin Label a 0, 0, 100, 100\n  End\n", 4, "used twice"},
        {"  Begin ImageList il 0, 0, 0, 0\n    ImageWidth = 0\n  End\n", 3, "ImageWidth must be 1 to 256"},
        {"  Begin ImageList il 0, 0, 0, 0\n    ListImage1 = @PIC13\n  End\n", 3,
         "PIC13 is not 16 pixels square"},
        {"  Begin Label l 0, 0, 100, 100\n    Begin Label m 0, 0, 1, 1\n    End\n  End\n", 3,
         "cannot hold controls"},
        {"  Begin Probe p 0, 0, 100, 100\n    Begin Label m 0, 0, 1, 1\n    End\n  End\n", 3,
         "cannot hold controls"},
    };
    for (const Case& c : cases) {
        ui::Form form;
        try {
            ui::LoadForm(form, "frmProbe", Window("  Begin Label first 0, 0, 10, 10\n  End\n" + c.body));
            ADD_FAILURE() << "accepted: " << c.body;
        } catch (const ui::DefinitionError& e) {
            EXPECT_EQ(e.Line(), c.line + 2) << c.body << e.what();
            EXPECT_NE(e.Problem().find(c.problem), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("frmProbe, line ", 0), 0u);
        }
        EXPECT_EQ(form.Find("first"), nullptr) << "a failed load left controls behind";
    }
    ui::Form form;
    EXPECT_THROW(ui::LoadFormResource(form, "NO_SUCH_WINDOW"), ui::DefinitionError);
}

class HitWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::Init();
        ui::LoadFormResource(form, "HITWINDOW");
        form.Show();
        uitest::FocusWindow(form.Hwnd());
        uitest::PumpUntilIdle();
        for (const char* name : {"imgBottom", "lblTop", "lblDisabled", "shpOutline", "lblInFrame"}) {
            auto& g = form.Get<ui::GraphicControl>(name);
            g.Click = [this, name] { events.push_back(std::string("Click ") + name); };
            g.MouseDown = [this, name](int button, int, int x, int y) {
                events.push_back(std::string("MouseDown ") + name + " " + std::to_string(button) + " " +
                                 std::to_string(x) + "," + std::to_string(y));
            };
        }
        form.MouseDown = [this](int, int, int x, int y) {
            events.push_back("MouseDown form " + std::to_string(x) + "," + std::to_string(y));
        };
    }
    ui::Form form;
    std::vector<std::string> events;
};

TEST_F(HitWindow, ClicksReachTheTopmostEnabledControl) {
    struct Case {
        const char* over; // where the click lands, inside this control
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"lblTop", {"MouseDown lblTop 1 150,150", "Click lblTop"}},
        {"lblDisabled", {"MouseDown imgBottom 1 900,150", "Click imgBottom"}}, // falls through
        {"shpOutline", {"MouseDown form 3150,750"}},                           // shapes take no mouse
        {"lblInFrame", {"MouseDown lblInFrame 1 150,150", "Click lblInFrame"}},
    };
    for (const Case& c : cases) {
        events.clear();
        const auto& target = form.Get<ui::GraphicControl>(c.over);
        const ui::Container& holder = *target.Parent();
        ClickAt(ScreenPoint(holder, target, 150, 150));
        EXPECT_TRUE(PumpUntil([&] { return events.size() >= c.want.size(); })) << c.over;
        uitest::PumpUntilIdle(); // and nothing more comes of the click
        EXPECT_EQ(events, c.want) << c.over;
    }
}

// A double-click raises the events of one click: its second press is no MouseDown and no Click.
TEST_F(HitWindow, DoubleClickRaisesOneMouseDownAndOneClick) {
    struct Case {
        const char* over;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"lblTop", {"MouseDown lblTop 1 150,150", "Click lblTop"}},
        {"shpOutline", {"MouseDown form 3150,750"}},
    };
    for (const Case& c : cases) {
        events.clear();
        const auto& target = form.Get<ui::GraphicControl>(c.over);
        uitest::DoubleClickAt(ScreenPoint(*target.Parent(), target, 150, 150));
        EXPECT_TRUE(PumpUntil([&] { return events.size() >= c.want.size(); })) << c.over;
        uitest::PumpUntilIdle(); // and nothing more comes of the double-click
        EXPECT_EQ(events, c.want) << c.over;
    }
}

TEST_F(HitWindow, HandPointerOverItsControlOnly) {
    auto cursorAt = [&](const char* name) {
        return uitest::CursorAt(ScreenPoint(form, form.Get<ui::GraphicControl>(name), 150, 150));
    };
    EXPECT_EQ(cursorAt("lblTop"), ui::HandCursor());
    EXPECT_NE(cursorAt("shpOutline"), ui::HandCursor());

    ICONINFO ii{};
    ASSERT_TRUE(GetIconInfo(ui::HandCursor(), &ii));
    EXPECT_FALSE(ii.fIcon);
    EXPECT_EQ(ii.xHotspot, 0u);
    EXPECT_EQ(ii.yHotspot, 0u);
    BITMAP mask{};
    GetObjectA(ii.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, 32);
    EXPECT_EQ(mask.bmHeight, ii.hbmColor ? 32 : 64);
    if (ii.hbmColor) DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
}

TEST_F(HitWindow, PaintsItsWindowlessControlsInZOrder) {
    uitest::PaintAndPumpUntilIdle();
    uitest::Screenshot shot;
    const auto& frame = form.Get<ui::Frame>("fraPage(1)");
    EXPECT_EQ(shot.Pixel(ScreenPoint(form, frame, 60, 1400)), RGB(0xE0, 0xE0, 0xE0));
    EXPECT_EQ(shot.Pixel(ScreenPoint(form, form.Get<ui::Shape>("shpOutline"), 0, 600)), RGB(0, 0, 0xFF));
    EXPECT_EQ(shot.Pixel(ScreenPoint(form, 5000, 2700)), RGB(0xFF, 0xFF, 0xFF));
}

TEST_F(HitWindow, TimerTicksFromTheMessageLoopUntilStopped) {
    ui::Timer timer(form, 20);
    int ticks = 0;
    timer.Tick = [&] { ++ticks; };
    // Five intervals: a stopped timer raises no event that says it had its chance.
    Pump(100);
    EXPECT_EQ(ticks, 0); // stopped when created
    timer.SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }));
    timer.SetEnabled(false);
    ui::DoEvents();
    const int stopped = ticks;
    Pump(150); // as above
    EXPECT_EQ(ticks, stopped);
}

TEST_F(HitWindow, ModalFormHoldsItsOwnerUntilHidden) {
    ui::Form dialog;
    ui::LoadForm(dialog, "frmAsk", "Begin Form frmAsk 1500, 1500, 3000, 1500\n  Caption = \"ask\"\nEnd\n");
    ui::Timer close(dialog, 50);
    bool ownerDisabled = false;
    close.Tick = [&] {
        ownerDisabled = !IsWindowEnabled(form.Hwnd());
        close.SetEnabled(false);
        dialog.Hide();
    };
    close.SetEnabled(true);
    dialog.ShowModal(&form); // returns once hidden
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(form.Hwnd()));
    EXPECT_FALSE(dialog.Visible());
    dialog.Unload();
    EXPECT_FALSE(dialog.Loaded());
}

// A user who gives up while a modal form is open (what it throws, as a failed click does, or
// a failed ASSERT) ends the test at once: the modal loop ends and the exception comes back.
TEST_F(HitWindow, AUserWhoGivesUpInsideAModalFormEndsItsLoop) {
    ui::Form dialog;
    ui::LoadForm(dialog, "frmAsk", "Begin Form frmAsk 1500, 1500, 3000, 1500\n  Caption = \"ask\"\nEnd\n");
    auto& top = form.Get<ui::GraphicControl>("lblTop");
    top.Click = [&] { dialog.ShowModal(&form); };
    EXPECT_THROW(uitest::RunAsUser([&] {
                     ClickAt(ScreenPoint(*top.Parent(), top, 150, 150));
                     ASSERT_TRUE(uitest::WaitOnUi([&] { return IsWindowVisible(dialog.Hwnd()) != FALSE; }));
                     throw uitest::DriverError("the user gave up");
                 }),
                 uitest::DriverError);
    EXPECT_FALSE(IsWindowVisible(dialog.Hwnd()));
    EXPECT_TRUE(IsWindowEnabled(form.Hwnd())) << "the owner stayed held";
    dialog.Unload();
}

} // namespace
