#pragma once
// The program's icons: the device-tree pictograms by resource id, the host-type icons of the
// e-map, and the program icon.

#include "Pictogram.h"

#include <string>
#include <vector>

namespace icongen {

struct IconSpec {
    std::string file;   // relative to the output folder
    std::string label;  // what it shows, for the contact sheet
    std::vector<int> sizes;
    void (*draw)(Canvas& canvas);
};

const std::vector<IconSpec>& AllIcons();

// A .ico file holding one 32-bit image per canvas.
std::vector<std::uint8_t> EncodeIco(const std::vector<Canvas>& images);

} // namespace icongen
