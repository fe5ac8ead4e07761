// A window whose definition lacks a control fails when it loads, naming window and control,
// rather than when the page that uses the control is shown.
#include "controls/Register.h"
#include "ui/App.h"
#include "windows/frmDialog.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowBinding, AControlMissingFromTheDefinitionFailsTheLoadNamingWindowAndControl) {
    ui::Init();
    controls::RegisterControls();
    try {
        frmDialog();
        FAIL() << "the dialog loaded without its No button";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("frmDialog"), std::string::npos) << message;
        EXPECT_NE(message.find("cmdSalir"), std::string::npos) << message;
    }
}

} // namespace
