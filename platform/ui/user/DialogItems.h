#pragma once
// The built-in dialogs (file, colour) lay out their controls from templates of visible items.

#include "win/Dialogs.h"

inline DialogItemTemplate VisibleItem(const wchar_t* cls, int id, const wchar_t* text, int x, int y, int cx, int cy,
                                      DWORD style)
{
    return DialogItemTemplate{cls, id, text, x, y, cx, cy, style | WS_VISIBLE, 0};
}
