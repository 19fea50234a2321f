#pragma once
// The items of the dialog templates the resources register, placed in dialog units, and of their
// menus.

#include <utility>
#include <vector>

#include "win/Menus.h"
#include "win/Resources.h"
#include "win/User.h"

// An item as the template holds it: its place and size as given, its style as given.
inline DialogItemTemplate PlacedItem(const wchar_t* className, int id, const wchar_t* text, int x, int y, int cx,
                                     int cy, DWORD style)
{
    DialogItemTemplate item;
    item.className = className;
    item.id = id;
    item.text = text;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.style = style;
    return item;
}

inline DialogItemTemplate VisibleItem(const wchar_t* className, int id, const wchar_t* text, int x, int y, int cx,
                                      int cy, DWORD style)
{
    return PlacedItem(className, id, text, x, y, cx, cy, WS_VISIBLE | style);
}

// Templates laid out in dialog units of "MS Shell Dlg" 8, placed in pixels. Eight units down are
// thirteen pixels; across, the platform's font is wider than the one they were drawn for, so four
// units are seven pixels and a date or a time still fits its picker.
inline int AcrossPixels(int units)
{
    return units * 7 / 4;
}
inline int DownPixels(int units)
{
    return units * 13 / 8;
}

// An item of such a template, its place and size turned into pixels.
inline DialogItemTemplate ItemInPixels(const wchar_t* className, int id, const wchar_t* text, int x, int y, int cx,
                                       int cy, DWORD style)
{
    return PlacedItem(className, id, text, AcrossPixels(x), DownPixels(y), AcrossPixels(cx), DownPixels(cy), style);
}

// The same with WS_CHILD written into the template's style, as the pages' templates carry it.
inline DialogItemTemplate ChildItem(const wchar_t* className, int id, const wchar_t* text, int x, int y, int cx,
                                    int cy, DWORD style)
{
    return VisibleItem(className, id, text, x, y, cx, cy, WS_CHILD | style);
}

inline MenuItemTemplate MenuCommand(const wchar_t* text, UINT id)
{
    return MenuItemTemplate{text, id, 0, {}};
}

inline MenuItemTemplate MenuPopup(const wchar_t* text, std::vector<MenuItemTemplate> children)
{
    return MenuItemTemplate{text, 0, MF_POPUP, std::move(children)};
}
