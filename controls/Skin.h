// The controls' fixed pictures, bitmap resources drawn by setup/resources/art/draw_art.py.
#pragma once

#include "ui/Picture.h"

#include <stdexcept>
#include <string>

namespace controls {

// The skin picture `name`; a program built without the controls' resources cannot show them.
inline ui::Picture Skin(const std::string& name) {
    ui::Picture p = ui::Picture::FromResource(name);
    if (p.Empty()) throw std::runtime_error("skin picture " + name + " is missing from the program");
    return p;
}

} // namespace controls
