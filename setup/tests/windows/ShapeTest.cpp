// The wizard's outline on the real screen, and moving it with the real mouse.
#include "WizardFixture.h"

using namespace wizardtest;

namespace {

RECT WindowRect(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
}

POINT At(const RECT& window, int x, int y) {
    return {window.left + x, window.top + y};
}

TEST_F(Wizard, TheDesktopShowsThroughTheCornersAndTheDiscHoleAndTheHoleTakesNoClick) {
    const RECT w = WindowRect(main->Hwnd());
    EXPECT_EQ(w.right - w.left, 466);
    EXPECT_EQ(w.bottom - w.top, 299);
    uitest::Screenshot shot;
    uitest::SavePng("wizard_shape.png");
    const COLORREF desktop = shot.Pixel({2, 2}); // the window is centred, far from there
    struct Spot {
        const char* what;
        int x, y;
        bool throughToDesktop;
    };
    const Spot spots[] = {{"top left corner", 0, 0, true},      {"bottom left corner", 0, 298, true},
                          {"top right of the body", 350, 0, true}, {"above the disc", 430, 20, true},
                          {"the disc's centre hole", 358, 154, true}, {"below the disc", 430, 290, true},
                          {"the page", 150, 150, false},         {"the title band", 175, 10, false},
                          {"the disc's ring", 430, 154, false},   {"the body's right edge", 345, 60, false}};
    for (const Spot& s : spots)
        EXPECT_EQ(shot.Pixel(At(w, s.x, s.y)) == desktop, s.throughToDesktop) << s.what;

    const POINT hole = At(w, 358, 154);
    const HWND underHole = WindowFromPoint(hole);
    EXPECT_TRUE(underHole != main->Hwnd() && !IsChild(main->Hwnd(), underHole));
    int presses = 0;
    main->MouseDown = [&](int, int, int, int) { ++presses; };
    uitest::RunAsUser([&] { uitest::ClickAt(hole); });
    EXPECT_EQ(presses, 0);
    const RECT after = WindowRect(main->Hwnd());
    EXPECT_TRUE(EqualRect(&w, &after));
}

TEST_F(Wizard, DraggingTheBackgroundMovesTheWindowAPressOnAControlOrPageDoesNot) {
    const RECT start = WindowRect(main->Hwnd());
    struct Drag {
        const char* what;
        int x, y; // where the press is, in the window
        bool moves;
    };
    const Drag drags[] = {{"the page frame", 150, 150, false},
                          {"the Next button", 150, 274, false},
                          {"the title band above the title", 175, 8, true},
                          {"the body's margin beside the buttons", 5, 200, true}};
    RECT before = start;
    for (const Drag& d : drags) {
        const POINT from = At(before, d.x, d.y);
        uitest::RunAsUser([&] { uitest::DragMouse(from, {from.x + 40, from.y + 30}); });
        uitest::PumpUntilIdle(); // the release was taken; the move it ends is finished
        const RECT after = WindowRect(main->Hwnd());
        if (d.moves) {
            EXPECT_EQ(after.left - before.left, 40) << d.what;
            EXPECT_EQ(after.top - before.top, 30) << d.what;
        } else {
            EXPECT_TRUE(EqualRect(&before, &after)) << d.what;
        }
        before = after;
    }
    EXPECT_EQ(modDeclarate::CurrentSection, 0); // the press on Next dragged off it: no click
}

} // namespace
