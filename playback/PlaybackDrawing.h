#pragma once
// Text in a box as the playback windows draw their labels: the box shrunk by 1 pixel left and
// right and 3 top and bottom, the text centred on its first line, the DC's colours restored.

#include "win/Gdi.h"

#include <string>

// The place of the message bar on the playback and download pages: the one free band of their
// left column, between the search row and the record source, so no control is covered.
constexpr RECT kLeftColumnTipPlace{25, 416, 275, 452};

void DrawBoxText(HDC dc, const std::wstring& text, const RECT& box, COLORREF textColor, COLORREF backColor,
                 bool centre = true);
