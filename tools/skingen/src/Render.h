#pragma once
// Drawing the canvases and cutting them into the files the program reads.

#include "Description.h"

#include <map>
#include <string>
#include <vector>

namespace skingen {

vela::ui::Surface RenderCanvas(const Description& d, const Canvas& canvas, State state);

struct GeneratedFile {
    std::string relativePath; // "bmp/x.bmp", "Interface/y.ini"
    std::string canvas;
    vela::ui::Surface image;  // empty for text files
    std::string text;
};

// Every bitmap and INI file of the description, in description order.
std::vector<GeneratedFile> GenerateFiles(const Description& d);

// The INI text of a canvas: MainSettings, then one section per control section in first-use order.
std::string IniText(const Canvas& canvas);

} // namespace skingen
