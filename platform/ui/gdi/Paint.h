#pragma once
// Drawing primitives on a DC's surface, in surface coordinates, always within the DC's clip.

#include "gdi/GdiObject.h"

#include <span>

namespace vela::ui {

// The pixel a colour gives on this DC (black or white on a monochrome bitmap).
Pixel DcPixel(const DcObject& dc, COLORREF color);
COLORREF BrushColor(const DcObject& dc, const BrushObject& brush);
COLORREF PenColor(const DcObject& dc, const PenObject& pen);

// Fills rect with a solid pixel, combined with the destination by a binary raster op.
void FillSolid(DcObject& dc, const RECT& rect, Pixel pixel, int rop2 = R2_COPYPEN);
// Fills rect with a brush (solid, hatched or pattern, aligned to the brush origin).
void FillWithBrush(DcObject& dc, const RECT& rect, const BrushObject& brush, int rop2 = R2_COPYPEN);
// Fills a region (surface coordinates) with a brush.
void FillRegionWithBrush(DcObject& dc, const Region& region, const BrushObject& brush, int rop2 = R2_COPYPEN);
// One pixel through the pen's raster op.
void PlotPixel(DcObject& dc, int x, int y, Pixel pixel, int rop2);
// A line from a to b (surface coordinates), the last point excluded, with the pen's width and
// style; dotted pens step their pattern along the line.
void DrawLine(DcObject& dc, POINT a, POINT b, const PenObject& pen, bool includeLast = false);
// Scan-converts a polygon (surface coordinates) into rows of spans.
Region PolygonRegion(std::span<const POINT> points, int fillMode);
Region EllipseRegion(const RECT& rect);
Region RoundRectRegion(const RECT& rect, int ellipseWidth, int ellipseHeight);

// Combines a source pixel with a destination pixel by a binary raster op.
Pixel ApplyRop2(int rop2, Pixel pen, Pixel dst);

} // namespace vela::ui
