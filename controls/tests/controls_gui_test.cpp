// The controls on a test window built from its definition resource, driven with the real mouse
// and keyboard through the window system (xdotool), and checked on a capture of the screen.
#include "FakeFolders.h"
#include "ui/tests/ButtonWatch.h"

#include "controls/Barra.h"
#include "controls/Boton.h"
#include "controls/ImageCombo.h"
#include "controls/Register.h"
#include "controls/Texto.h"
#include "controls/TreeFolder.h"
#include "controls/check.h"

#include "ui/App.h"
#include "ui/Loader.h"
#include "ui/MsgBox.h"
#include "ui/tests/Driver.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace controls;
using uitest::ClickAt;
using uitest::Keys;
using uitest::NodePoint;
using uitest::Pump;
using uitest::PumpUntil;
using uitest::RowPoint;
using uitest::ScreenPoint;

namespace {

class TestWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::Init();
        RegisterControls();
        ui::LoadFormResource(form, "TESTWINDOW");
        form.Move(0, 0, form.Width(), form.Height());
        form.Show();
        uitest::FocusWindow(form.Hwnd());
        uitest::PumpUntilIdle();
    }

    ImageCombo& FilledCombo() {
        auto& c = form.Get<ImageCombo>("cmbLanguages");
        for (const char* p : {"TREE_FLOPPY", "TREE_DISK", "TREE_CD"})
            flags.Add(ui::Picture::FromResource(p));
        c.SetImageList(flags);
        c.AddItem("English", 1, 1);
        c.AddItem("Espa\xF1ol", 2, 2);
        c.AddItem("Portugu\xEAs", 3, 3);
        c.IndexChanged = [this, &c] { changes.push_back(c.SelectedIndex()); };
        return c;
    }

    ui::Form form;
    ui::ImageList flags;
    std::vector<std::string> changes;
};

TEST_F(TestWindow, BotonClicksOnlyWhileEnabledAndShowsTheHand) {
    auto& b = form.Get<Boton>("cmdSiguiente");
    EXPECT_EQ(b.Height(), 405); // the definition asks for 300
    RECT r;
    GetWindowRect(b.Hwnd(), &r);
    EXPECT_EQ(r.bottom - r.top, 27);

    int clicks = 0;
    b.Click = [&] { ++clicks; };
    ClickAt(ScreenPoint(form, b, 700, 200)); // on the caption
    ClickAt(ScreenPoint(form, b, 250, 200)); // on the icon
    EXPECT_TRUE(PumpUntil([&] { return clicks == 2; }));
    CURSORINFO ci{};
    ci.cbSize = sizeof ci;
    GetCursorInfo(&ci);
    EXPECT_EQ(ci.hCursor, ui::HandCursor());

    b.SetEnabled(false);
    ClickAt(ScreenPoint(form, b, 700, 200));
    // The input was taken: what it set off is served before the check.
    uitest::PumpUntilIdle();
    EXPECT_EQ(clicks, 2);
    b.SetEnabled(true);
    ClickAt(ScreenPoint(form, b, 1200, 100));
    EXPECT_TRUE(PumpUntil([&] { return clicks == 3; }));
}

// The hand shows over the clickable parts of Boton, ImageCombo, Barra and check, and nowhere else.
TEST_F(TestWindow, HandPointerOverTheClickablePartsOnly) {
    struct Case {
        const char* control;
        int x, y; // twips inside the control
        bool hand;
    };
    const auto& combo = form.Get<ImageCombo>("cmbLanguages");
    const int cw = combo.Width();
    const Case cases[] = {
        {"cmdSiguiente", 60, 200, true},       // left cap, under the overlay
        {"cmdSiguiente", 900, 200, true},      // caption
        {"cmbLanguages", cw - 120, 120, true}, // arrow
        {"cmbLanguages", 30, 120, true},       // left cap
        {"cmbLanguages", 200, 120, true},      // icon
        {"cmbLanguages", 1200, 120, true},     // text
        {"cmbLanguages", 1200, 245, false},    // the box's outline only
        {"barInstall", 30, 100, true},         // left end
        {"barInstall", 2000, 30, true},        // track
        {"barInstall", 4540, 100, true},       // right end
        {"barInstall", 120, 105, true},        // block
        {"chkUpdate", 97, 97, true},           // the box
        {"txtPath", 15, 120, false},           // margin
        {"TreeFolder1", 600, 600, false},      // tree
    };
    for (const Case& c : cases) {
        const auto& target = form.Get<ui::Window>(c.control);
        const HCURSOR cursor = uitest::CursorAt(ScreenPoint(target, c.x, c.y));
        EXPECT_EQ(cursor == ui::HandCursor(), c.hand) << c.control << " at " << c.x << ", " << c.y;
    }

    ImageCombo& open = FilledCombo();
    ClickAt(ScreenPoint(open, cw - 120, 120));
    ASSERT_TRUE(PumpUntil([&] { return open.ListVisible(); }));
    EXPECT_EQ(uitest::CursorAt(RowPoint(open.List(), 1)), ui::HandCursor()); // the list's rows
}

// The second press of a double-click is a double-click, not a second click: the button clicks
// once, the box flips once and the list opens and stays open.
TEST_F(TestWindow, DoubleClickCountsAsOneClick) {
    auto& b = form.Get<Boton>("cmdSiguiente");
    int clicks = 0;
    b.Click = [&] { ++clicks; };
    uitest::DoubleClickAt(ScreenPoint(form, b, 700, 200));
    ASSERT_TRUE(PumpUntil([&] { return clicks > 0; }));
    // The input was taken: what it set off is served before the check.
    uitest::PumpUntilIdle();
    EXPECT_EQ(clicks, 1);

    auto& box = form.Get<check>("chkUpdate");
    int boxClicks = 0;
    box.Click = [&] { ++boxClicks; };
    uitest::DoubleClickAt(ScreenPoint(form, box, 97, 97));
    ASSERT_TRUE(PumpUntil([&] { return boxClicks > 0; }));
    // The input was taken: what it set off is served before the check.
    uitest::PumpUntilIdle();
    EXPECT_EQ(boxClicks, 1);
    EXPECT_FALSE(box.Checked()); // stored True, flipped once

    ImageCombo& c = FilledCombo();
    uitest::DoubleClickAt(ScreenPoint(c, c.Width() - 120, 120));
    ASSERT_TRUE(PumpUntil([&] { return c.ListVisible(); }));
    // The input was taken: what it set off is served before the check.
    uitest::PumpUntilIdle();
    EXPECT_TRUE(c.ListVisible());
    EXPECT_EQ(c.Height(), 2300);

    // Clicks on the same spot apart by more than the double-click time are clicks of their own.
    uitest::WaitDoubleClickTime();
    ClickAt(ScreenPoint(form, box, 97, 97));
    ASSERT_TRUE(PumpUntil([&] { return boxClicks == 2; }));
    EXPECT_TRUE(box.Checked());
}

TEST_F(TestWindow, ImageComboMouseChoice) {
    ImageCombo& c = form.Get<ImageCombo>("cmbLanguages");
    EXPECT_EQ(c.SelectedIndex(), "0"); // stored, taken without look-up
    EXPECT_EQ(c.Text(), "None");
    FilledCombo();

    ClickAt(ScreenPoint(c, c.Width() - 120, 120)); // the arrow
    ASSERT_TRUE(PumpUntil([&] { return c.ListVisible(); }));
    EXPECT_EQ(c.Height(), 2300);
    EXPECT_TRUE(c.Find("Borde2")->Visible());
    EXPECT_EQ(GetFocus(), c.List().Hwnd());
    EXPECT_EQ(c.List().Bounds(), (ui::RectTw{60, 255, c.Width() - 315, 2030}));
    uitest::SavePng("imagecombo_open.png");

    ClickAt(RowPoint(c.List(), 1));
    ASSERT_TRUE(PumpUntil([&] { return !changes.empty() && !c.ListVisible(); }));
    EXPECT_EQ(changes, std::vector<std::string>{"1"});
    EXPECT_EQ(c.Text(), "       Espa\xF1ol");
    EXPECT_FALSE(c.ShownIcon().Empty());
    EXPECT_EQ(c.Height(), 255);
    EXPECT_FALSE(c.Find("Borde2")->Visible());

    for (const char* part : {"Icono", "Image1", "lblTexto", "Boton"}) { // each toggles
        const ui::Control* p = c.Find(part);
        ClickAt(ScreenPoint(c, p->Left() + 45, 60));
        EXPECT_TRUE(PumpUntil([&] { return c.ListVisible(); })) << part;
        ClickAt(ScreenPoint(c, c.Width() - 120, 120));
        EXPECT_TRUE(PumpUntil([&] { return !c.ListVisible(); })) << part;
    }
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(TestWindow, ImageComboDisabledTextStillOpensFromArrowIconAndCap) {
    ImageCombo& c = FilledCombo();
    c.SetSelectedIndex("0");
    c.SetEnabled(false);
    ClickAt(ScreenPoint(c, 1200, 120)); // the greyed text takes no clicks
    // The input was taken: what it set off is served before the check.
    uitest::PumpUntilIdle();
    EXPECT_FALSE(c.ListVisible());
    ClickAt(ScreenPoint(c, 30, 120)); // the left cap
    ASSERT_TRUE(PumpUntil([&] { return c.ListVisible(); }));
    ClickAt(RowPoint(c.List(), 2)); // a choice still selects
    ASSERT_TRUE(PumpUntil([&] { return !c.ListVisible(); }));
    EXPECT_EQ(c.SelectedIndex(), "2");
    EXPECT_EQ(c.Text(), "       Portugu\xEAs");
}

TEST_F(TestWindow, ImageComboKeysSelectAndStayOpenFocusLeavingCloses) {
    ImageCombo& c = FilledCombo();
    c.SetSelectedIndex("0");
    changes.clear();
    ClickAt(ScreenPoint(c, c.Width() - 120, 120));
    ASSERT_TRUE(PumpUntil([&] { return c.ListVisible(); }));

    Keys(c.List().Hwnd(), "Down");
    ASSERT_TRUE(PumpUntil([&] { return !changes.empty(); }));
    const std::string first = changes.back();
    EXPECT_TRUE(c.ListVisible());
    EXPECT_EQ(c.Text().substr(0, 7), "       ");

    Keys(c.List().Hwnd(), "Down");
    ASSERT_TRUE(PumpUntil([&] { return changes.size() == 2; }));
    Keys(c.List().Hwnd(), "Up");
    ASSERT_TRUE(PumpUntil([&] { return changes.size() == 3; }));
    EXPECT_EQ(changes[2], first);
    EXPECT_TRUE(c.ListVisible());
    EXPECT_EQ(c.Height(), 2300);

    Keys(c.List().Hwnd(), "End"); // moves the list's selection, which is not taken over
    // The input was taken: what it set off is served before the check.
    uitest::PumpUntilIdle();
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_EQ(c.SelectedIndex(), first);

    auto& t = form.Get<Texto>("txtPath");
    ClickAt(ScreenPoint(t, 600, 120)); // the focus leaves the control
    ASSERT_TRUE(PumpUntil([&] { return !c.ListVisible(); }));
    EXPECT_EQ(c.Height(), 255);
    EXPECT_EQ(c.SelectedIndex(), first);
    EXPECT_EQ(changes.size(), 3u);
}

// A press on a row released outside the list is no click; the arrow keys still select afterwards.
TEST_F(TestWindow, ImageComboKeysStillSelectAfterAPressDraggedOutOfTheList) {
    ImageCombo& c = FilledCombo();
    ClickAt(ScreenPoint(c, c.Width() - 120, 120));
    ASSERT_TRUE(PumpUntil([&] { return c.ListVisible(); }));
    const POINT row = RowPoint(c.List(), 0);
    const POINT outside = ScreenPoint(form, 6000, 400);
    ASSERT_TRUE(uitest::WatchButtonsOf(c.List().Hwnd()));
    const int releases = uitest::ButtonsSoFar().releases + 1;
    uitest::RunUnix("xdotool", "mousemove " + std::to_string(row.x) + " " + std::to_string(row.y) +
                                   " mousedown 1 sleep 0.1 mousemove " + std::to_string(row.x) + " " +
                                   std::to_string(row.y + 40) + " sleep 0.1 mousemove " +
                                   std::to_string(outside.x) + " " + std::to_string(outside.y) +
                                   " sleep 0.1 mouseup 1");
    ASSERT_TRUE(uitest::WaitForCounts([&](const uitest::ButtonCounts& n) { return n.releases >= releases; },
                                      30000, ui::DoEvents))
        << "the release never reached the window";
    changes.clear();
    const bool open = c.ListVisible();
    Keys(c.List().Hwnd(), "Down");
    ASSERT_TRUE(PumpUntil([&] { return !changes.empty(); })) << "the Down key selected nothing";
    EXPECT_EQ(c.ListVisible(), open);
}

TEST_F(TestWindow, TextoTypingRaisesChangeAndKeyPressCanDiscard) {
    auto& t = form.Get<Texto>("txtPath");
    EXPECT_EQ(t.Text(), "");
    int changed = 0, released = 0;
    t.Change = [&] { ++changed; };
    t.KeyPress = [](int16_t& key) {
        if (key == 'x') key = 0;
    };
    t.KeyUp = [&](int16_t&, int16_t&) { ++released; };
    ClickAt(ScreenPoint(t, 600, 120));
    Keys(t.Find("tbTexto") ? static_cast<ui::Window*>(t.Find("tbTexto"))->Hwnd() : t.Hwnd(), "a x b");
    ASSERT_TRUE(PumpUntil([&] { return t.Text() == "ab"; })) << t.Text();
    EXPECT_EQ(changed, 2);
    EXPECT_GE(released, 3);

    changed = 0;
    t.SetText("C:\\Archivos\\");
    t.SetText("C:\\Archivos\\"); // the same text is no change
    EXPECT_EQ(changed, 1);
}

// A key released while Alt is down reaches the box as a system key and still raises KeyUp.
TEST_F(TestWindow, TextoKeyUpAlsoForKeysReleasedWithAlt) {
    auto& t = form.Get<Texto>("txtPath");
    std::vector<std::pair<int16_t, int16_t>> released;
    t.KeyUp = [&](int16_t& code, int16_t& shift) { released.emplace_back(code, shift); };
    ClickAt(ScreenPoint(t, 600, 120));
    uitest::FocusWindow(form.Hwnd());
    uitest::RunUnix("xdotool", "keydown alt key b keyup alt"); // b goes up while Alt is held
    const std::pair<int16_t, int16_t> altB{'B', 4};
    ASSERT_TRUE(PumpUntil([&] { return std::count(released.begin(), released.end(), altB) == 1; }))
        << [&] {
               std::string s;
               for (auto [c, sh] : released)
                   s += std::to_string(c) + "/" + std::to_string(sh) + " ";
               return s;
           }();
    EXPECT_EQ(t.Text(), "");
}

TEST_F(TestWindow, CheckClickSeesOldValueThenFlips) {
    auto& box = form.Get<check>("chkUpdate");
    EXPECT_TRUE(box.Checked()); // stored True
    std::vector<bool> seen;
    box.Click = [&] { seen.push_back(box.Checked()); };
    const POINT p = ScreenPoint(form, box, 97, 97);
    ClickAt(p);
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 1; }));
    EXPECT_FALSE(box.Checked());
    uitest::WaitDoubleClickTime(); // a second click, not a double-click
    ClickAt(p);
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));

    box.Click = [&] { box.SetChecked(true); }; // the flip starts from the value written here
    uitest::WaitDoubleClickTime();
    ClickAt(p);
    ASSERT_TRUE(PumpUntil([&] { return !box.Checked(); }));
    EXPECT_EQ(box.Shown().Name(), "CHECK_OFF");

    int labelClicks = 0;
    box.Click = [&] { ++labelClicks; };
    ClickAt(ScreenPoint(form, *form.Find("lblUpdateCheck"), 300, 100)); // the label is not the box
    // The input was taken: what it set off is served before the check.
    uitest::PumpUntilIdle();
    EXPECT_EQ(labelClicks, 0);
}

TEST_F(TestWindow, TreeFolderOpensClosesAndFollowsPath) {
    std::vector<std::string> boxes;
    ui::SetMsgBoxHook([&](HWND, const std::string& text, const std::string&, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    auto fake = controlstest::SampleFolders();
    controlstest::FakeFolders& folders = *fake;
    auto& tf = form.Add<TreeFolder>("treeFake", std::move(fake));
    tf.Move(7500, 2520, 4200, 3420);
    uitest::PumpUntilIdle(); // laid out before its nodes are found
    ui::TreeView& tv = tf.Tree();

    // Opening C: lists Temp and Windows; only Windows may be opened.
    ClickAt(NodePoint(tv, tv.Find("C:")));
    ASSERT_TRUE(PumpUntil([&] { return tf.Path() == "C:"; }));
    Keys(tv.Hwnd(), "Right");
    ASSERT_TRUE(PumpUntil([&] { return tv.Find("C:\\Windows") != nullptr; }));
    ui::TreeView::Node temp = tv.Find("C:\\Temp"), windows = tv.Find("c:\\windows");
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(tv.Text(temp), "Temp");
    EXPECT_EQ(tv.ChildCount(temp), 0);
    EXPECT_EQ(tv.PictureOf(temp), TreeFolder::kFolder);
    EXPECT_EQ(tv.ExpandedPicture(temp), 0);
    EXPECT_EQ(tv.Text(windows), "Windows");
    EXPECT_EQ(tv.ChildCount(windows), 1);
    EXPECT_EQ(tv.Text(tv.FirstChild(windows)), ""); // placeholder
    EXPECT_EQ(tv.ExpandedPicture(windows), TreeFolder::kFolderOpen);
    EXPECT_EQ(tf.Path(), "C:");

    // Windows opens with its open picture, closes back to one placeholder, and reopens afresh.
    ClickAt(NodePoint(tv, windows));
    ASSERT_TRUE(PumpUntil([&] { return tf.Path() == "C:\\Windows"; }));
    Keys(tv.Hwnd(), "Right");
    ASSERT_TRUE(PumpUntil([&] { return tv.Find("C:\\Windows\\Fonts") != nullptr; }));
    EXPECT_EQ(tv.PictureOf(windows), TreeFolder::kFolderOpen);
    Keys(tv.Hwnd(), "Left");
    ASSERT_TRUE(PumpUntil([&] { return tv.Find("C:\\Windows\\Fonts") == nullptr; }));
    EXPECT_EQ(tv.ChildCount(windows), 1);
    EXPECT_EQ(tv.Text(tv.FirstChild(windows)), "");
    EXPECT_EQ(tv.PictureOf(windows), TreeFolder::kFolder);
    EXPECT_EQ(tf.Path(), "C:\\Windows");
    const auto listings = std::count(folders.listed.begin(), folders.listed.end(), "C:\\Windows\\");
    Keys(tv.Hwnd(), "Right");
    ASSERT_TRUE(PumpUntil([&] { return tv.Find("C:\\Windows\\System32") != nullptr; }));
    EXPECT_EQ(std::count(folders.listed.begin(), folders.listed.end(), "C:\\Windows\\"), listings + 1);

    // A Path write selects the deepest node that exists; Path keeps what was written.
    tf.Path("C:\\Windows\\System32\\drivers");
    EXPECT_EQ(tf.Path(), "C:\\Windows\\System32\\drivers\\");
    EXPECT_EQ(tv.Key(tv.Selected()), "C:\\Windows\\System32");

    // A drive without subfolders loses its placeholder.
    ClickAt(NodePoint(tv, tv.Find("A:")));
    ASSERT_TRUE(PumpUntil([&] { return tf.Path() == "A:"; }));
    Keys(tv.Hwnd(), "Right");
    ASSERT_TRUE(PumpUntil([&] { return tv.ChildCount(tv.Find("A:")) == 0; }));

    // A drive that is not ready stays closed with its placeholder; no message; Path unchanged.
    ui::TreeView::Node e = tv.Find("E:");
    ClickAt(NodePoint(tv, e));
    ASSERT_TRUE(PumpUntil([&] { return tf.Path() == "E:"; }));
    tf.Path("X:\\");
    Keys(tv.Hwnd(), "Right");
    ASSERT_TRUE(
        PumpUntil([&] { return std::count(folders.listed.begin(), folders.listed.end(), "E:\\") == 1; }));
    uitest::PumpUntilIdle();
    EXPECT_FALSE(tv.Expanded(e));
    EXPECT_EQ(tv.ChildCount(e), 1);
    EXPECT_EQ(tv.Text(tv.FirstChild(e)), "");
    EXPECT_EQ(tf.Path(), "X:\\");
    EXPECT_TRUE(boxes.empty());
    Keys(tv.Hwnd(), "Right"); // and it can be tried again
    ASSERT_TRUE(
        PumpUntil([&] { return std::count(folders.listed.begin(), folders.listed.end(), "E:\\") == 2; }));

    // A subfolder that cannot be listed ends the opening: it is shown, the later ones are not.
    ClickAt(NodePoint(tv, tv.Find("D:")));
    ASSERT_TRUE(PumpUntil([&] { return tf.Path() == "D:"; }));
    tf.Path("X:\\");
    Keys(tv.Hwnd(), "Right");
    ASSERT_TRUE(PumpUntil([&] { return tv.Find("D:\\Locked") != nullptr; }));
    uitest::PumpUntilIdle();
    EXPECT_NE(tv.Find("D:\\One"), nullptr);
    EXPECT_EQ(tv.Find("D:\\Three"), nullptr);
    EXPECT_TRUE(tv.Expanded(tv.Find("D:")));
    EXPECT_EQ(tf.Path(), "X:\\");

    // A drive that cannot be read at all stays open with its placeholder.
    ClickAt(NodePoint(tv, tv.Find("F:")));
    ASSERT_TRUE(PumpUntil([&] { return tf.Path() == "F:"; }));
    Keys(tv.Hwnd(), "Right");
    ASSERT_TRUE(
        PumpUntil([&] { return std::count(folders.listed.begin(), folders.listed.end(), "F:\\") == 1; }));
    uitest::PumpUntilIdle();
    EXPECT_TRUE(tv.Expanded(tv.Find("F:")));
    EXPECT_EQ(tv.ChildCount(tv.Find("F:")), 1);
    EXPECT_EQ(tf.Path(), "F:");
    EXPECT_TRUE(boxes.empty());
    uitest::SavePng("treefolder.png");
    ui::SetMsgBoxHook(nullptr);
}

// A click is taken where it was made, even when the pointer has moved on before the program
// gets to it.
TEST_F(TestWindow, TreeFolderClickOnABusyWindowTakesTheClickedNode) {
    auto& tf = form.Add<TreeFolder>("treeFake", controlstest::SampleFolders());
    tf.Move(7500, 2520, 4200, 3420);
    uitest::PumpUntilIdle(); // laid out before its nodes are found
    ui::TreeView& tv = tf.Tree();
    const POINT c = NodePoint(tv, tv.Find("C:")), d = NodePoint(tv, tv.Find("D:"));
    uitest::RunUnix("xdotool",
                    "mousemove " + std::to_string(c.x) + " " + std::to_string(c.y) + " click 1 mousemove " +
                        std::to_string(d.x) + " " + std::to_string(d.y),
                    false);
    ASSERT_TRUE(PumpUntil([&] { return !tf.Path().empty(); }));
    uitest::PumpUntilIdle();
    EXPECT_EQ(tf.Path(), "C:");
}

TEST_F(TestWindow, BarraRunsOnTheTimerAndFreezes) {
    auto& bar = form.Get<Barra>("barInstall");
    // A bar that is not started, or frozen, raises no event: only time can show that it stays.
    Pump(300);
    EXPECT_EQ(bar.BlockLeft(), 65); // not started
    bar.Start(true);
    ASSERT_TRUE(PumpUntil([&] { return bar.BlockLeft() >= 365; }));
    bar.Start(false);
    const int frozen = bar.BlockLeft();
    Pump(300);
    EXPECT_EQ(bar.BlockLeft(), frozen);
    bar.Start(true);
    ASSERT_TRUE(PumpUntil([&] { return bar.BlockLeft() > frozen; }));
    EXPECT_EQ((bar.BlockLeft() - 65) % 100, 0);
}

// Every control drawn with its skin, checked on a capture of the screen.
TEST_F(TestWindow, ScreenshotShowsEverySkin) {
    ImageCombo& c = FilledCombo();
    c.SetSelectedIndex("1");
    form.Get<Boton>("cmdSalir").SetEnabled(false);
    auto& bar = form.Get<Barra>("barInstall");
    for (int i = 0; i < 12; ++i)
        bar.Step();
    uitest::PaintAndPumpUntilIdle();
    uitest::Screenshot shot;
    uitest::SavePng("controls_screenshot.png");

    auto area = [&](const ui::Window& w) {
        RECT r;
        GetWindowRect(w.Hwnd(), &r);
        return r;
    };
    const COLORREF face = RGB(0xEE, 0xEE, 0xEE), black = RGB(0, 0, 0), grey = RGB(0x88, 0x88, 0x88);
    const COLORREF green = RGB(0x2E, 0xB8, 0x2E);

    const auto& next = form.Get<Boton>("cmdSiguiente");
    const RECT nextArea = area(next);
    EXPECT_EQ(shot.Pixel({nextArea.right - 20, nextArea.top + 3}), face);
    EXPECT_EQ(shot.Pixel({nextArea.left + 30, nextArea.top}), RGB(0x9A, 0x9A, 0x9A)); // outline
    EXPECT_EQ(shot.Pixel({nextArea.left, nextArea.top}), RGB(0xFF, 0xFF, 0xFF));      // the form behind
    RECT caption = nextArea;
    caption.left += 35;
    EXPECT_GT(shot.Count(caption, black), 10);
    EXPECT_EQ(shot.Count(caption, grey), 0);

    RECT exitCaption = area(form.Get<Boton>("cmdSalir"));
    exitCaption.left += 35;
    EXPECT_GT(shot.Count(exitCaption, grey), 10);
    EXPECT_EQ(shot.Count(exitCaption, black), 0);

    RECT arrow = area(c);
    arrow.left = arrow.right - 17;
    EXPECT_GT(shot.Count(arrow, RGB(0x50, 0x50, 0x50)), 10);
    EXPECT_EQ(shot.Pixel({area(c).left + 60, area(c).top + 8}), RGB(0xCF, 0xCF, 0xCF)); // text back

    const RECT barArea = area(bar);
    EXPECT_EQ(shot.Count(barArea, green), 10 * 6 - 4 - 16); // the block less its corners and lit rows
    EXPECT_EQ(shot.Pixel({barArea.left + 100, barArea.top + 5}), face);

    const RECT boxArea = area(form.Get<check>("chkUpdate"));
    EXPECT_GT(shot.Count(boxArea, green), 5);

    const RECT textArea = area(form.Get<Texto>("txtPath"));
    EXPECT_EQ(shot.Pixel({textArea.left, textArea.top + 5}), RGB(0x85, 0xAB, 0xE4));     // outline &HE4AB85
    EXPECT_EQ(shot.Pixel({textArea.left + 2, textArea.top + 5}), RGB(0xD8, 0xE4, 0xF8)); // margin &HF8E4D8
}

} // namespace
