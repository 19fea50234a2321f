/*
 * Draws numbers and cell texts with GDI on a device context the caller provides.
 */
#include "TextDrawing.h"

#include "win/Gdi.h"

#include <string>

void DrawNumberText(HDC dc, int number, int x, int y)
{
    const std::wstring text = std::to_wstring(number);
    // The white colour and transparent mode stay set on the dc afterwards; DrawCellText puts its
    // colours back.
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

void DrawCellText(COLORREF textColor, HDC dc, const wchar_t* text, const RECT& rect, COLORREF backColor, bool centre)
{
    if (text == nullptr)
        return;
    // A cell of 100 x 20 at 0,0 leaves 1,3 to 99,17 for the text.
    RECT inner = {rect.left + 1, rect.top + 3, rect.right - 1, rect.bottom - 3};
    const COLORREF oldText = SetTextColor(dc, textColor);
    const COLORREF oldBack = SetBkColor(dc, backColor);
    DrawTextW(dc, text, -1, &inner, DT_SINGLELINE | DT_VCENTER | (centre ? DT_CENTER : DT_LEFT));
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}
