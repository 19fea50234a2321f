#pragma once
// Text in a box as the playback windows draw their labels: the box shrunk by 1 pixel left and
// right and 3 top and bottom, the text centred on its first line, the DC's colours restored.

#include "win/Gdi.h"

#include <string>

void DrawBoxText(HDC dc, const std::wstring& text, const RECT& box, COLORREF textColor, COLORREF backColor,
                 bool centre = true);
