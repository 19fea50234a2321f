#pragma once
// Two small text painters that lists and the CPU meter share.

#include "win/Types.h"

// The decimal number at (x, y) in white on a transparent background; the context keeps that
// colour and mode afterwards.
void DrawNumberText(HDC dc, int number, int x, int y);

// A single line in the rectangle shrunk by 1 pixel left and right and 3 top and bottom,
// vertically centred, horizontally centred when centre is set; the context's colours are restored.
void DrawCellText(COLORREF textColor, HDC dc, const wchar_t* text, const RECT& rect, COLORREF backColor, bool centre);
