/*
 * Writes a label into a box with the given colours, lending them to the device context only for
 * the call, so callers' later drawing is unaffected.
 */
#include "PlaybackDrawing.h"

void DrawBoxText(HDC dc, const std::wstring& text, const RECT& box, COLORREF textColor, COLORREF backColor, bool centre)
{
    RECT inner{box.left + 1, box.top + 3, box.right - 1, box.bottom - 3};
    const COLORREF oldText = SetTextColor(dc, textColor);
    const COLORREF oldBack = SetBkColor(dc, backColor);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inner, (centre ? DT_CENTER : DT_LEFT) | DT_VCENTER);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}
