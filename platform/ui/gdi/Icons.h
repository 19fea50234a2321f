#pragma once
// Icons and cursors from .ico/.cur images, and drawing them.

#include "gdi/GdiObject.h"

#include <span>

namespace vela::ui {

// Picks the image of an .ico/.cur file closest to width x height (0 x 0: the first image's own
// size) and scales it when no image has that size. Nullptr for malformed data.
HICON DecodeIconFile(std::span<const std::uint8_t> data, int width, int height, bool cursor);
HICON AddIcon(std::shared_ptr<IconObject> icon);
// The system's icon of that id (IDI_HAND .. IDI_WINLOGO), made on first use and kept; nullptr
// for any other id.
HICON SystemIcon(ULONG_PTR id);
// Draws an icon into rect (surface coordinates) of a DC.
void DrawIconOn(DcObject& dc, const IconObject& icon, const RECT& rect, UINT flags);

} // namespace vela::ui
