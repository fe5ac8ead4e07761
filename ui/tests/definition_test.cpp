// Window definitions as text, property bags and twips: plain data, no windows.
#include "ui/Gdi.h"
#include "ui/Loader.h"
#include "ui/PropertyBag.h"

#include <gtest/gtest.h>

namespace {

TEST(Twips, ToPixelsAtTheEdge) {
    const std::pair<int, int> cases[] = {{0, 0}, {15, 1}, {405, 27}, {65, 4}, {165, 11},
                                         {7, 0}, {8, 1},  {-15, -1}, {-8, -1}};
    for (auto [tw, px] : cases)
        EXPECT_EQ(ui::TwipsToPx(tw), px) << tw;
    EXPECT_EQ(ui::PxToTwips(27), 405);
}

const char kValid[] = "# a window\r\n"
                      "Begin Form frmMain 0, 0, 5175, 4455\r\n"
                      "    Caption = \"Say \"\"hi\"\"\"\r\n"
                      "    Picture = @FRMMAIN\r\n"
                      "\r\n"
                      "    Begin Frame frmSeccion(2) 0, 0, 5175, 3800\r\n"
                      "        BackColor = &HFFFFFF&\r\n"
                      "        Begin Texto txtPath 120, 1800, 4815, 255\r\n"
                      "            BorderColor = &HE4AB85\r\n"
                      "            ForeColor = 0\r\n"
                      "            MaxLength = -1\r\n"
                      "            Locked = True\r\n"
                      "        End\r\n"
                      "    End\r\n"
                      "    Begin Boton cmdSalir 3480, 3920, 1560, 405\r\n"
                      "    End\r\n"
                      "End\r\n";

TEST(ParseDefinition, NestedControlsWithEveryKindOfValue) {
    const ui::ControlDef form = ui::ParseDefinition("frmMain", kValid);
    EXPECT_EQ(form.type, "Form");
    EXPECT_EQ(form.name, "frmMain");
    EXPECT_EQ(form.rect, (ui::RectTw{0, 0, 5175, 4455}));
    ASSERT_EQ(form.properties.size(), 2u);
    EXPECT_EQ(std::get<std::string>(form.properties[0].value), "Say \"hi\"");
    EXPECT_EQ(std::get<ui::PictureName>(form.properties[1].value).name, "FRMMAIN");
    ASSERT_EQ(form.children.size(), 2u);
    const ui::ControlDef& page = form.children[0];
    EXPECT_EQ(page.name, "frmSeccion(2)");
    EXPECT_EQ(std::get<int64_t>(page.properties[0].value), 0xFFFFFF);
    const ui::ControlDef& box = page.children.at(0);
    EXPECT_EQ(box.type, "Texto");
    EXPECT_EQ(box.line, 8);
    EXPECT_EQ(std::get<int64_t>(box.properties[0].value), 0xE4AB85);
    EXPECT_TRUE(box.properties[0].hex);
    EXPECT_EQ(std::get<int64_t>(box.properties[2].value), -1);
    EXPECT_EQ(std::get<bool>(box.properties[3].value), true);
    EXPECT_EQ(form.children[1].rect, (ui::RectTw{3480, 3920, 1560, 405}));
}

TEST(ParseDefinition, MalformedTextNamesWindowLineAndProblem) {
    struct Case {
        const char* text;
        int line;
        const char* problem;
    };
    const Case cases[] = {
        {"", 0, "describes no window"},
        {"# only a comment\n", 1, "describes no window"},
        {"Begin Form f 0, 0, 10, 10\n", 1, "Begin f has no End"},
        {"Begin Form f 0, 0, 10, 10\nEnd\nEnd\n", 3, "text after the End"},
        {"End\n", 1, "End without Begin"},
        {"Caption = \"x\"\n", 1, "property outside any control"},
        {"Begin Label l 0, 0, 10, 10\nEnd\n", 1, "outermost control must be a Form"},
        {"Begin Form f 0, 0, 10, 10\n  Begin Form g 0, 0, 1, 1\n  End\nEnd\n", 2, "cannot be inside"},
        {"Begin Form f 0, 0, 10\nEnd\n", 1, "malformed geometry"},
        {"Begin Form f 0, 0, ten, 10\nEnd\n", 1, "malformed geometry"},
        {"Begin Form f 0, 0, -10, 10\nEnd\n", 1, "must not be negative"},
        {"Begin Form f\nEnd\n", 1, "needs a type, a name"},
        {"Begin Form 9f 0, 0, 1, 1\nEnd\n", 1, "malformed control name"},
        {"Begin Form f(x) 0, 0, 1, 1\nEnd\n", 1, "malformed control name"},
        {"Begin Form f 0, 0, 1, 1\n  Caption \"x\"\nEnd\n", 2, "malformed line"},
        {"Begin Form f 0, 0, 1, 1\n  Caption = \"x\nEnd\n", 2, "malformed value for Caption"},
        {"Begin Form f 0, 0, 1, 1\n  Caption = \"a\"b\"\nEnd\n", 2, "malformed value"},
        {"Begin Form f 0, 0, 1, 1\n  BackColor = &HFFFFFFFFF\nEnd\n", 2, "malformed value"},
        {"Begin Form f 0, 0, 1, 1\n  Visible = yes\nEnd\n", 2, "malformed value"},
        {"Begin Form f 0, 0, 1, 1\n  Picture = @\nEnd\n", 2, "malformed value"},
        {"Begin Form f 0, 0, 1, 1\n  Caption = \"a\"\n  Caption = \"b\"\nEnd\n", 3, "given twice"},
        {"Begin Form f 0, 0, 1, 1\n  Cap tion = 1\nEnd\n", 2, "malformed property name"},
    };
    for (const Case& c : cases) {
        try {
            ui::ParseDefinition("frmBad", c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ui::DefinitionError& e) {
            EXPECT_EQ(e.Window(), "frmBad") << c.text;
            EXPECT_EQ(e.Line(), c.line) << c.text;
            EXPECT_NE(e.Problem().find(c.problem), std::string::npos) << c.text << " gave: " << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("frmBad, line " + std::to_string(c.line) + ": ", 0), 0u);
        }
    }
}

TEST(PropertyBag, MissingKeysGiveDefaultsAndDefaultsAreNotStored) {
    ui::PropertyBag bag;
    EXPECT_EQ(bag.ReadString("Text", "Texto"), "Texto");
    EXPECT_TRUE(bag.ReadBool("Enabled", true));
    EXPECT_EQ(bag.ReadInt16("SelectedIndex", -1), -1);
    EXPECT_EQ(bag.ReadColor("BorderColor", 0x80000008), 0x80000008u);
    EXPECT_TRUE(bag.ReadPicture("IconEnabled").Empty());

    bag.WriteString("Text", "Texto", "Texto");
    bag.WriteBool("Enabled", true, true);
    bag.WriteInt("SelectedIndex", -1, -1);
    bag.WriteColor("BackColor", 0xF1EFF0, 0xF1EFF0);
    bag.WritePicture("IconEnabled", ui::Picture());
    EXPECT_EQ(bag.Size(), 0u);

    bag.WriteString("Text", "Siguiente", "Texto");
    bag.WriteColor("BackColor", 0xF8E4D8, 0xF1EFF0);
    bag.WriteInt("SelectedIndex", 0, -1);
    EXPECT_EQ(bag.Format("  "), "  Text = \"Siguiente\"\n  BackColor = &HF8E4D8\n  SelectedIndex = 0\n");
    bag.WriteString("Text", "Texto", "Texto"); // back to the default: dropped
    EXPECT_FALSE(bag.Has("Text"));
}

TEST(PropertyBag, WrongKindsAndRangesAreErrorsNamingKeyAndLine) {
    ui::PropertyBag bag;
    bag.Set("Text", int64_t{5}, 12);
    bag.Set("Enabled", std::string("yes"), 13);
    bag.Set("SelectedIndex", int64_t{40000}, 14);
    bag.Set("BackColor", true, 15);
    bag.Set("MaxLength", int64_t{1} << 40, 16);
    bag.Set("Icon", std::string("ICON"), 17);
    struct Case {
        std::function<void()> read;
        int line;
        const char* problem;
    };
    const Case cases[] = {
        {[&] { bag.ReadString("Text", ""); }, 12, "property Text must be a text, not a number"},
        {[&] { bag.ReadBool("Enabled", true); }, 13, "property Enabled must be True or False, not a text"},
        {[&] { bag.ReadInt16("SelectedIndex", -1); }, 14, "40000 is out of range"},
        {[&] { bag.ReadColor("BackColor", 0); }, 15, "must be a colour, not a Boolean"},
        {[&] { bag.ReadLong("MaxLength", 0); }, 16, "out of range"},
        {[&] { bag.ReadPicture("Icon"); }, 17, "must be a picture, not a text"},
    };
    for (const Case& c : cases) {
        try {
            c.read();
            ADD_FAILURE() << c.problem;
        } catch (const ui::PropertyError& e) {
            EXPECT_EQ(e.Line(), c.line);
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(bag.ReadColor("Missing", 0x80000008), 0x80000008u);
    EXPECT_EQ(bag.UnreadKeys(), std::vector<std::string>{});
    bag.Set("Stray", true, 20);
    EXPECT_EQ(bag.UnreadKeys(), std::vector<std::string>{"Stray"});
}

TEST(PropertyBag, FormattedSettingsParseBack) {
    ui::PropertyBag bag;
    bag.WriteString("Text", "C:\\Program \"Files\"", "");
    bag.WriteBool("Locked", true, false);
    bag.WriteColor("ForeColor", 0x80000008, 0);
    bag.WriteInt("MaxLength", -5, 0);
    const std::string text = "Begin Form f 0, 0, 1, 1\n" + bag.Format("  ") + "End\n";
    const ui::ControlDef def = ui::ParseDefinition("f", text);
    ASSERT_EQ(def.properties.size(), 4u);
    EXPECT_EQ(std::get<std::string>(def.properties[0].value), "C:\\Program \"Files\"");
    EXPECT_EQ(std::get<bool>(def.properties[1].value), true);
    EXPECT_EQ(std::get<int64_t>(def.properties[2].value), 0x80000008);
    EXPECT_EQ(std::get<int64_t>(def.properties[3].value), -5);
    ui::PropertyBag broken;
    broken.WriteString("Text", "two\nlines", ""); // a definition line cannot hold it
    EXPECT_THROW(broken.Format(""), std::logic_error);
}

} // namespace
