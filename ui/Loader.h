// Window definitions: the text that describes one window and every control on it, and the
// loader that builds the window from it. Each window of the program is one text resource.
//
// FORMAT
//
//   # frmDialog: the yes/no question
//   Begin Form frmDialog 0, 0, 4440, 1620
//       Caption = "Question"
//       Picture = @FRMDIALOG
//       Begin Label lblQuestion 240, 240, 3960, 600
//           Caption = "Exit the installation?"
//           BackStyle = 0
//           WordWrap = True
//       End
//       Begin Boton cmdAceptar 220, 1000, 1920, 405
//           Text = "Siguiente"
//           IconEnabled = @ICON_TICK
//           IconDisabled = @ICON_TICK_OFF
//       End
//       Begin Frame frmSeccion(0) 0, 0, 5000, 4000
//           Begin check chkUpdate 480, 1695, 195, 195
//               Checked = True
//           End
//       End
//   End
//
// - One line per item; leading and trailing blanks are ignored; a line that starts with # is a
//   comment; blank lines are ignored. Lines may end in LF or CR LF.
// - "Begin <Type> <Name> <Left>, <Top>, <Width>, <Height>" opens a control; "End" closes the
//   latest one. Geometry is in twips, relative to the container (for the Form: to the screen);
//   width and height are not negative. The outermost block is exactly one Form; nothing
//   follows its End.
// - Names are letters, digits and _, starting with a letter, optionally followed by an array
//   index in parentheses: frmSeccion(5). Names are unique within one window.
// - "<Key> = <Value>" sets a stored property of the innermost open control; a key appears at
//   most once per control. Values are of four kinds:
//     "text"           a text; "" inside it stands for one double quote; no line breaks
//     -1, 4575         a whole number (decimal)
//     &HE4AB85, &H80000008&   a number in hexadecimal, up to 8 digits (colours, &H00BBGGRR)
//     True, False      a Boolean
//     @NAME            a picture: the program's bitmap resource NAME
// - Types: Form (outermost only); the containers Frame; the windowless Label, Image, Shape;
//   TextBox, ListView, TreeView, ImageList; and every type registered with RegisterControlType
//   (the skinned controls register theirs). Only the Form and Frames hold other controls.
// - Properties of the toolkit's own types (all optional):
//     Frame, Label, Image, Shape, TextBox, ListView, TreeView: Visible, Enabled (True/False)
//     Form: Caption, BackColor, Picture          Frame: BackColor
//     Label: Caption, ForeColor, BackColor, BackStyle (0 transparent, 1 opaque), Alignment
//            (0 left, 1 right, 2 centre), WordWrap, FontName, FontSize, FontBold, HandPointer
//     Image: Picture, Stretch, HandPointer       Shape: BorderColor
//     TextBox: Text, MaxLength, Locked, BackColor, ForeColor
//     ImageList: ImageWidth, MaskColor, ListImage1, ListImage2, ... (pictures, in order)
//   A user control (a registered type) takes Visible itself and receives every other property
//   in its PropertyBag, read by its ReadProperties in the order that control defines.
//
// ERRORS
// Loading fails with DefinitionError, whose message names the window, the line and the
// problem ("frmMain, line 12: unknown control type \"Butn\""): a malformed line or value, an
// unknown type, a missing End, a duplicate name or key, a picture that the program does not
// hold, a value of the wrong kind or out of range for its property, or a property the control
// does not know. A failed load leaves the form without controls.
#pragma once

#include "Form.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ui {

class DefinitionError : public std::runtime_error {
  public:
    DefinitionError(const std::string& window, int line, const std::string& problem);
    const std::string& Window() const { return window_; }
    int Line() const { return line_; }
    const std::string& Problem() const { return problem_; }

  private:
    std::string window_;
    int line_;
    std::string problem_;
};

struct PictureName {
    std::string name;
    bool operator==(const PictureName&) const = default;
};

struct DefProperty {
    std::string key;
    std::variant<bool, int64_t, std::string, PictureName> value;
    int line = 0;
    bool hex = false;
};

struct ControlDef {
    std::string type;
    std::string name;
    RectTw rect;
    std::vector<DefProperty> properties;
    std::vector<ControlDef> children;
    int line = 0;
};

// Parses a definition without building anything. `window` names the window in messages.
ControlDef ParseDefinition(const std::string& window, std::string_view text);

// Makes a control of a registered type inside `parent`.
using ControlFactory = std::function<std::unique_ptr<Control>(Container& parent)>;
void RegisterControlType(const std::string& type, ControlFactory factory);

// Builds `form` from a definition: its own geometry and properties, then its controls.
void LoadForm(Form& form, const std::string& window, std::string_view text);
// The same from the text resource `name` of type `type` in the program.
void LoadFormResource(Form& form, const std::string& name, const char* type = "WINDOW");

// The bytes of a resource of the program; empty when it has none.
std::string ReadTextResource(const std::string& name, const char* type);

} // namespace ui
