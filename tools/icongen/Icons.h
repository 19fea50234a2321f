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
    // A cursor's hot spot in the 16-unit design grid; negative for an icon.
    double hotX = -1;
    double hotY = -1;
};

const std::vector<IconSpec>& AllIcons();

// A .ico file holding one 32-bit image per canvas.
std::vector<std::uint8_t> EncodeIco(const std::vector<Canvas>& images);
// The same as a cursor file, the hot spot (in design units) scaled to each image.
std::vector<std::uint8_t> EncodeCur(const std::vector<Canvas>& images, double hotX, double hotY);
// The file of a spec: a cursor when it has a hot spot.
std::vector<std::uint8_t> EncodeSpec(const IconSpec& spec, const std::vector<Canvas>& images);

} // namespace icongen
