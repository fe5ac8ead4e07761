// The controls on a test window, driven with the real mouse and keyboard through the window
// system, and checked on a screenshot of the real screen.
#include "controls/Barra.h"
#include "controls/Boton.h"
#include "controls/ImageCombo.h"
#include "controls/Register.h"
#include "controls/Texto.h"
#include "controls/TreeFolder.h"
#include "controls/check.h"

#include "ui/App.h"
#include "ui/Loader.h"
#include "ui/tests/Driver.h"

#include <gtest/gtest.h>

using namespace controls;
using uitest::ClickAt;
using uitest::Pump;
using uitest::PumpUntil;
using uitest::ScreenPoint;

namespace {

class TestWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::Init();
        RegisterControls();
        ui::LoadFormResource(form, "TESTWINDOW");
        form.Show();
        Pump(200);
    }
    ui::Form form;
};

TEST_F(TestWindow, BotonClickReachesHostOnlyWhileEnabled) {
    auto& b = form.Get<Boton>("cmdSiguiente");
    int clicks = 0;
    b.Click = [&] { ++clicks; };
    ClickAt(ScreenPoint(form, b, 700, 200));
    EXPECT_TRUE(PumpUntil([&] { return clicks == 1; }));
    b.SetEnabled(false);
    ClickAt(ScreenPoint(form, b, 700, 200));
    Pump(200);
    EXPECT_EQ(clicks, 1);
}

} // namespace
