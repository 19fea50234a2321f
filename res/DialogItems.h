#pragma once
// The items of the dialog templates the resources register, placed in dialog units, and of their
// menus.

#include <utility>
#include <vector>

#include "win/Menus.h"
#include "win/Resources.h"
#include "win/User.h"

inline DialogItemTemplate VisibleItem(const wchar_t* className, int id, const wchar_t* text, int x, int y, int cx,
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
    item.style = WS_VISIBLE | style;
    return item;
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
