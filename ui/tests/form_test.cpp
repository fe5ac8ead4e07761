// Forms beyond painting: the outline cut from a picture, the modal loop and the end of the
// program's message loop.
#include "ui/App.h"
#include "ui/Form.h"
#include "ui/Gdi.h"
#include "ui/Loader.h"
#include "ui/Region.h"
#include "ui/Timer.h"
#include "ui/tests/PerPixelRegion.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A 24-bit picture drawn from rows of characters: M magenta, m the red 254 just beside it,
// anything else grey.
ui::Bitmap Picture(const std::vector<std::string>& rows) {
    const int w = int(rows[0].size()), h = int(rows.size());
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    ui::Bitmap bmp(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    const int stride = (w * 3 + 3) & ~3;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = static_cast<uint8_t*>(bits) + y * stride + x * 3; // blue, green, red
            const char c = rows[size_t(y)][size_t(x)];
            const COLORREF colour = c == 'M' ? kMagenta : c == 'm' ? RGB(254, 0, 255) : RGB(0x80, 0x80, 0x80);
            p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
        }
    return bmp;
}


bool Inside(HRGN r, int x, int y) {
    return PtInRegion(r, x, y) != FALSE;
}

struct RegionCase {
    const char* name;
    std::vector<std::string> rows;
};

const RegionCase kRegionCases[] = {
    {"no magenta: the whole rectangle", {"....", "....", "...."}},
    {"red 254 stays", {"mmmm", ".mm.", "...."}},
    {"a run to the last column is cut to the edge", {"..MM", ".MMM", "...M"}},
    {"a row of magenta goes whole", {"....", "MMMM", "...."}},
    {"an enclosed area becomes a hole", {".....", ".MMM.", ".M.M.", ".MMM.", "....."}},
    {"several runs in one row", {"M.M.M.M", ".M.M.M.", "MM..MM."}},
    {"rounded corners", {"MM..MM", "M....M", "......", "M....M", "MM..MM"}},
    {"all magenta: nothing left", {"MMM", "MMM"}},
};

void PrintTo(const RegionCase& c, std::ostream* os) {
    *os << c.name;
}

class RegionFromPicture : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionFromPicture, EqualsThePerPixelOutline) {
    ui::Bitmap bmp = Picture(GetParam().rows);
    ui::GdiObject<HRGN> fast(ui::RegionWithout(bmp.get(), kMagenta));
    ui::GdiObject<HRGN> reference(uitest::PerPixelRegion(bmp.get()));
    ASSERT_TRUE(fast);
    EXPECT_TRUE(EqualRgn(fast.get(), reference.get()));
    // and the reference itself follows the pictures, so that agreeing with it means something
    const auto& rows = GetParam().rows;
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            EXPECT_EQ(Inside(fast.get(), int(x), int(y)), rows[y][x] != 'M') << "pixel " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Pictures, RegionFromPicture, ::testing::ValuesIn(kRegionCases),
                         [](const auto& param) {
                             std::string n;
                             for (const char* c = param.param.name; *c; ++c)
                                 if (isalnum(static_cast<unsigned char>(*c))) n += *c;
                             return n;
                         });

TEST(RegionFromPicture, RandomPicturesMatchTheReference) {
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::string> rows(size_t(5 + random() % 40), std::string(size_t(5 + random() % 60), '.'));
        for (auto& row : rows)
            for (char& c : row)
                c = random() % 3 == 0 ? 'M' : random() % 5 == 0 ? 'm' : '.';
        ui::Bitmap bmp = Picture(rows);
        ui::GdiObject<HRGN> fast(ui::RegionWithout(bmp.get(), kMagenta));
        ui::GdiObject<HRGN> reference(uitest::PerPixelRegion(bmp.get()));
        ASSERT_TRUE(EqualRgn(fast.get(), reference.get())) << "round " << round;
    }
}

ui::Form& LoadedForm(ui::Form& f, const char* name) {
    ui::LoadForm(f, name, std::string("Begin Form ") + name + " 1500, 1500, 3000, 1500\nEnd\n");
    return f;
}

// Whether a WM_QUIT is waiting for this thread; takes it.
bool QuitWaiting(int* code = nullptr) {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
    if (code) *code = int(msg.wParam);
    return true;
}

TEST(ModalForm, AQuitMetInsideEndsTheModalLoopAndReachesTheOuterLoop) {
    ui::Init();
    ui::Form owner, dialog;
    LoadedForm(owner, "frmOwner");
    LoadedForm(dialog, "frmAsk");
    owner.Show();
    ui::Timer quit(dialog, 30);
    quit.Tick = [&] {
        quit.SetEnabled(false);
        PostQuitMessage(42);
    };
    quit.SetEnabled(true);
    dialog.ShowModal(&owner); // would wait for ever if the quit were swallowed
    int code = 0;
    EXPECT_TRUE(QuitWaiting(&code));
    EXPECT_EQ(code, 42);
    EXPECT_TRUE(IsWindowEnabled(owner.Hwnd()));
}

TEST(ModalForm, AHiddenFormIsShownAgainOwnedAndReadsTheSameControls) {
    ui::Init();
    ui::Form owner, dialog;
    LoadedForm(owner, "frmOwner");
    LoadedForm(dialog, "frmAsk");
    owner.Show();
    for (int use = 1; use <= 3; ++use) {
        ui::Timer answer(dialog, 30);
        bool ownerDisabled = false;
        answer.Tick = [&] {
            answer.SetEnabled(false);
            ownerDisabled = !IsWindowEnabled(owner.Hwnd());
            dialog.Hide();
        };
        answer.SetEnabled(true);
        dialog.ShowModal(&owner);
        EXPECT_TRUE(ownerDisabled) << "use " << use;
        EXPECT_TRUE(dialog.Loaded());
        EXPECT_EQ(GetWindow(dialog.Hwnd(), GW_OWNER), owner.Hwnd()); // owned: off the taskbar
    }
    EXPECT_TRUE(IsWindowEnabled(owner.Hwnd()));
}

// The platform's ways to close a window: WM_CLOSE itself, and the system command that Alt+F4
// and the taskbar's Close send.
struct CloseWay {
    const char* name;
    UINT msg;
    WPARAM wp;
};
const CloseWay kCloseWays[] = {{"WM_CLOSE", WM_CLOSE, 0}, {"SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE}};

TEST(FormClose, WithoutAHandlerTheFormOnlyHides) {
    ui::Init();
    for (const CloseWay& way : kCloseWays) {
        ui::Form form;
        LoadedForm(form, "frmPlain").Show();
        SendMessageA(form.Hwnd(), way.msg, way.wp, 0);
        EXPECT_TRUE(form.Loaded()) << way.name;
        EXPECT_FALSE(IsWindowVisible(form.Hwnd())) << way.name;
    }
}

TEST(FormClose, AHandlerDecidesAndTheFormStaysAsItWas) {
    ui::Init();
    for (const CloseWay& way : kCloseWays) {
        ui::Form form;
        LoadedForm(form, "frmAsking").Show();
        int asked = 0;
        form.CloseRequest = [&] { ++asked; };
        SendMessageA(form.Hwnd(), way.msg, way.wp, 0);
        EXPECT_EQ(asked, 1) << way.name;
        EXPECT_TRUE(form.Loaded() && IsWindowVisible(form.Hwnd())) << way.name;
    }
}

TEST(FormClose, AHandlerMayUnloadItsOwnForm) {
    ui::Init();
    ui::Form form;
    LoadedForm(form, "frmLeaving").Show();
    form.CloseRequest = [&] { form.Unload(); };
    SendMessageA(form.Hwnd(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(form.Loaded());
}

TEST(FormUnload, KeepsTheControlObjectsWithoutWindowsSoAHandlerMayUnloadItsOwnForm) {
    ui::Init();
    ui::Form form;
    ui::LoadForm(form, "frmSelf",
                 "Begin Form frmSelf 0, 0, 3000, 3000\n  Begin Frame fra 0, 0, 1500, 1500\n  End\nEnd\n");
    auto& frame = form.Get<ui::Frame>("fra");
    ui::Timer unload(form, 20);
    unload.Tick = [&] { form.Unload(); }; // runs inside the form's own window procedure
    unload.SetEnabled(true);
    form.Show();
    for (int i = 0; i < 200 && form.Loaded(); ++i) {
        ui::DoEvents();
        Sleep(5);
    }
    EXPECT_FALSE(form.Loaded());
    EXPECT_EQ(&form.Get<ui::Frame>("fra"), &frame);
    EXPECT_EQ(frame.Hwnd(), nullptr);
}

TEST(FormUnload, TheLastFormGoingEndsTheMessageLoopOnceAsked) {
    ui::Init();
    while (QuitWaiting()) {
    }
    ui::Form first, second;
    LoadedForm(first, "frmFirst");
    LoadedForm(second, "frmSecond");
    ui::Form::QuitWhenLastUnloaded(true);
    first.Unload();
    EXPECT_FALSE(QuitWaiting()) << "a form is still loaded";
    second.Unload();
    int code = -1;
    EXPECT_TRUE(QuitWaiting(&code));
    EXPECT_EQ(code, 0);
    ui::Form::QuitWhenLastUnloaded(false);
}

} // namespace
