// The folder chooser from page 2: OK writes the chosen folder, Cancel changes nothing, and the
// tree keeps what was open from one use to the next.
#include "WizardFixture.h"

using namespace wizardtest;

namespace {

ui::TreeView& Tree() {
    return frmFolders().TreeFolder1.Tree();
}

void OpenChooser() {
    Wizard::ClickUntil(frmMain().cmdRuta, [] { return IsWindowVisible(frmFolders().Hwnd()) != FALSE; });
    uitest::PumpUntilIdle(); // the tree laid out before its nodes are found on the screen
}

// Clicks a node and waits for the tree to report its folder, which it returns.
std::string ClickNode(const std::string& key) {
    const auto node = UI(Tree().Find(key));
    EXPECT_NE(node, nullptr) << key;
    if (!node) return {};
    uitest::ClickAt(UI(uitest::NodePoint(Tree(), node)));
    const std::string folder = key.size() > 3 ? key.substr(0, 3) + UI(Tree().Text(node)) : key;
    EXPECT_TRUE(uitest::WaitOnUi([&] { return frmFolders().TreeFolder1.Path() == folder; }))
        << "the tree reports " << UI(frmFolders().TreeFolder1.Path());
    return folder;
}

TEST_F(Wizard, FolderChooserOkWritesTheFolderCancelLeavesTheBoxAndTheTreeKeepsItsState) {
    uitest::RunAsUser([&] {
        GoToPage(2);
        const std::string first = UI(main->txtPath.Text());
        OpenChooser();
        EXPECT_EQ(UI(frmFolders().TreeFolder1.Path()), first); // the wizard hands over its folder
        EXPECT_EQ(GetWindow(frmFolders().Hwnd(), GW_OWNER), main->Hwnd());
        EXPECT_FALSE(IsWindowEnabled(main->Hwnd()));

        ClickNode("C:");
        uitest::Keys(Tree().Hwnd(), "Right"); // opens C:
        ASSERT_TRUE(uitest::WaitOnUi([] { return Tree().Find("C:\\windows") != nullptr; }));
        const std::string windows = ClickNode("C:\\windows");
        Click(frmFolders().cmdAceptar);
        ASSERT_TRUE(uitest::WaitOnUi([] { return !IsWindowVisible(frmFolders().Hwnd()); }));
        EXPECT_EQ(UI(main->txtPath.Text()), windows + "\\Horvane Lite EU\\");
        EXPECT_TRUE(IsWindowEnabled(main->Hwnd()));

        // Second use: C: is still open; a click elsewhere, then Cancel, changes nothing.
        const std::string chosen = UI(main->txtPath.Text());
        OpenChooser();
        EXPECT_NE(UI(Tree().Find("C:\\windows")), nullptr) << "the tree forgot what was open";
        EXPECT_EQ(UI(frmFolders().TreeFolder1.Path()), chosen);
        ClickNode("C:\\users");
        Click(frmFolders().cmdSalir);
        ASSERT_TRUE(uitest::WaitOnUi([] { return !IsWindowVisible(frmFolders().Hwnd()); }));
        EXPECT_EQ(UI(main->txtPath.Text()), chosen);
        EXPECT_EQ(UI(modDeclarate::CurrentSection), 2);
    });
}

} // namespace
