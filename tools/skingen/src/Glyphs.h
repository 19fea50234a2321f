#pragma once
// The pictures on buttons and panels. Captions are never drawn here: the windows draw their own.

#include "Raster.h"

#include <string>

namespace skingen {

bool IsKnownGlyph(const std::string& name);
// Draws the named glyph centred in box; accent is used by glyphs with a second colour (lamps).
void DrawGlyph(Painter& p, const std::string& name, const Box& box, Color color, Color accent);

} // namespace skingen
