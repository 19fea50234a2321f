// Menus and the pop-up menu window.

#include "user/MenuInternal.h"
#include "user/State.h"

#include "win/Gdi.h"
#include "win/LastError.h"
#include "win/Menus.h"

#include <algorithm>
#include <map>
#include <mutex>

using namespace vela::ui;

namespace {

// An item is a plain value that can be copied out of its menu. MF_POPUP decides whether id or
// submenu counts, and text keeps the "&" marks and the tab before a shortcut.
struct MenuItem {
    UINT flags = 0; // MF_ type and state bits, MF_POPUP when it opens a sub-menu
    UINT id = 0;
    HMENU submenu = nullptr;
    std::wstring text;
    ULONG_PTR data = 0;
    bool isDefault = false;
};

// Sub-menus are held by handle, so each use has to look them up again and cope with one that is
// gone.
struct Menu {
    std::vector<MenuItem> items;
    bool popup = false;
};

// A plain mutex, not a recursive one: code that holds it may call FindMenuLocked, Locate and
// DestroyMenuLocked, but not the public menu functions, which lock it again.
std::mutex menuLock;
std::map<ULONG_PTR, Menu> menus; // guarded by menuLock
// Handles count up and are not given out again, so a handle kept after its menu is destroyed does
// not come to mean a newer menu.
ULONG_PTR nextMenu = 0x20010;    // guarded by menuLock
HWND activePopup = nullptr;      // the innermost open pop-up menu window, GUI thread only

// The pointer is good while menuLock is held and the menu is not erased; adding other menus to the
// map does not move it.
Menu* FindMenuLocked(HMENU h)
{
    auto it = menus.find(reinterpret_cast<ULONG_PTR>(h));
    return it == menus.end() ? nullptr : &it->second;
}

// The index of an item by command (searching sub-menus, which gives the owning menu) or by position.
Menu* Locate(HMENU h, UINT item, UINT flags, int& index)
{
    Menu* m = FindMenuLocked(h);
    if (!m)
        return nullptr;
    // A position counts within this menu alone, without a search below it. Lookup by command is
    // the absence of this bit, as MF_BYCOMMAND is 0.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return nullptr;
        index = static_cast<int>(item);
        return m;
    }
    // The menu's own items come before those of its sub-menus. An item that opens a sub-menu does
    // not match by command, since its id is not set by MakeItem.
    for (std::size_t i = 0; i < m->items.size(); ++i)
        if (!(m->items[i].flags & MF_POPUP) && m->items[i].id == item) {
            index = static_cast<int>(i);
            return m;
        }
    // Depth first: for a command found in a sub-menu, the result is that sub-menu and the index
    // within it, so callers must change the menu returned and not the one they asked about.
    for (auto& it : m->items)
        if (it.flags & MF_POPUP)
            if (Menu* sub = Locate(it.submenu, item, flags, index))
                return sub;
    return nullptr;
}

// Makes an item from the parameters that InsertMenuW and ModifyMenuW share; flags decide how the
// other two are read.
MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, LPCWSTR text)
{
    MenuItem item;
    item.flags = flags & ~(MF_BYPOSITION | MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE);
    if (flags & MF_POPUP)
        item.submenu = reinterpret_cast<HMENU>(idOrPopup);
    else
        item.id = static_cast<UINT>(idOrPopup);
    // For these kinds the text parameter is not a string, so it must not be read as one.
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text)
        item.text = text;
    // An owner-drawn item passes a value of the program's own in place of the text.
    if (flags & MF_OWNERDRAW)
        item.data = reinterpret_cast<ULONG_PTR>(text);
    return item;
}

void DestroyMenuLocked(HMENU h)
{
    Menu* m = FindMenuLocked(h);
    if (!m)
        return;
    // The handles are collected first, because erasing the menu frees the items that name them.
    std::vector<HMENU> subs;
    for (auto& it : m->items)
        if (it.flags & MF_POPUP)
            subs.push_back(it.submenu);
    // Erased before the descent: should a sub-menu lead back to this menu, its handle is no longer
    // found and the recursion ends.
    menus.erase(reinterpret_cast<ULONG_PTR>(h));
    for (HMENU s : subs)
        DestroyMenuLocked(s);
}

HMENU NewMenu(bool popup)
{
    std::lock_guard guard(menuLock);
    const ULONG_PTR id = nextMenu;
    nextMenu += 4;
    menus[id].popup = popup;
    return reinterpret_cast<HMENU>(id);
}

} // namespace

HMENU CreateMenu()
{
    return NewMenu(false);
}

HMENU CreatePopupMenu()
{
    return NewMenu(true);
}

BOOL DestroyMenu(HMENU menu)
{
    std::lock_guard guard(menuLock);
    if (!FindMenuLocked(menu)) {
        SetLastError(1401); // ERROR_INVALID_MENU_HANDLE
        return FALSE;
    }
    DestroyMenuLocked(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    std::lock_guard guard(menuLock);
    return FindMenuLocked(menu) != nullptr;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text)
{
    std::lock_guard guard(menuLock);
    Menu* m = FindMenuLocked(menu);
    if (!m) {
        SetLastError(1401);
        return FALSE;
    }
    MenuItem item = MakeItem(flags, idOrPopup, text);
    if (flags & MF_BYPOSITION) {
        // A position past the end means the end.
        const std::size_t at = position >= m->items.size() ? m->items.size() : position;
        m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), item);
        return TRUE;
    }
    int index = 0;
    // By command, the new item goes before the one with that id, in whichever menu holds it. If no
    // item has the id, it goes to the end of the menu named.
    Menu* owner = Locate(menu, position, MF_BYCOMMAND, index);
    if (!owner) {
        m->items.push_back(item);
        return TRUE;
    }
    owner->items.insert(owner->items.begin() + index, item);
    return TRUE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text)
{
    // The largest position is past the end of any real menu, so InsertMenuW turns it into the end.
    return InsertMenuW(menu, 0xFFFFFFFF, flags | MF_BYPOSITION, idOrPopup, text);
}

BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text)
{
    std::lock_guard guard(menuLock);
    int index = 0;
    Menu* m = Locate(menu, position, flags, index);
    if (!m)
        return FALSE;
    // MakeItem starts from an empty item, so the program's value is saved and put back, unless an
    // owner-drawn item brings its own.
    const ULONG_PTR data = m->items[static_cast<std::size_t>(index)].data;
    m->items[static_cast<std::size_t>(index)] = MakeItem(flags, idOrPopup, text);
    if (!(flags & MF_OWNERDRAW))
        m->items[static_cast<std::size_t>(index)].data = data;
    return TRUE;
}

// Takes the item out but leaves a sub-menu it opened alive, for the caller to use again or
// destroy. DeleteMenu destroys the sub-menu too.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    std::lock_guard guard(menuLock);
    int index = 0;
    Menu* m = Locate(menu, position, flags, index);
    if (!m)
        return FALSE;
    m->items.erase(m->items.begin() + index);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    std::lock_guard guard(menuLock);
    int index = 0;
    Menu* m = Locate(menu, position, flags, index);
    if (!m)
        return FALSE;
    // Read before the item is erased, since the item holds the one copy of the handle at hand.
    HMENU sub = (m->items[static_cast<std::size_t>(index)].flags & MF_POPUP) ? m->items[static_cast<std::size_t>(index)].submenu : nullptr;
    m->items.erase(m->items.begin() + index);
    // The locked form is needed, because DestroyMenu would wait for the mutex held here.
    if (sub)
        DestroyMenuLocked(sub);
    return TRUE;
}

// The enable parameter carries both the way to find the item and its new state. The result is the
// former state, or 0xFFFFFFFF when there is no such item, which no real state equals.
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
    std::lock_guard guard(menuLock);
    int index = 0;
    Menu* m = Locate(menu, item, enable, index);
    if (!m)
        return 0xFFFFFFFF;
    auto& it = m->items[static_cast<std::size_t>(index)];
    const UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are cleared before the new ones are set, so MF_ENABLED, which is 0, enables the
    // item.
    it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check)
{
    std::lock_guard guard(menuLock);
    int index = 0;
    Menu* m = Locate(menu, item, check, index);
    if (!m)
        return 0xFFFFFFFF;
    auto& it = m->items[static_cast<std::size_t>(index)];
    const DWORD old = it.flags & MF_CHECKED;
    it.flags = (it.flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    // Both ends belong to the group: with 10 to 12 and check 11, item 11 gets the mark and 10 and
    // 12 lose it. CheckMenuItem locks for each item, so the mutex must not be held here, and ids
    // that do not exist are passed over.
    for (UINT i = first; i <= last; ++i)
        CheckMenuItem(menu, i, flags | (i == check ? MF_CHECKED : MF_UNCHECKED));
    return TRUE;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    std::lock_guard guard(menuLock);
    int index = 0;
    Menu* m = Locate(menu, item, flags, index);
    if (!m)
        return 0xFFFFFFFF;
    const auto& it = m->items[static_cast<std::size_t>(index)];
    if (it.flags & MF_POPUP) {
        Menu* sub = FindMenuLocked(it.submenu);
        const UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
        // For a sub-menu the number of its items stands in bits 8 and up: one with 3 items and no
        // other flags gives 0x310, as MF_POPUP is 0x10. A sub-menu that is gone counts as 0 items.
        return (count << 8) | (it.flags & 0xFF) | MF_POPUP;
    }
    return it.flags & 0xFFFF;
}

int GetMenuItemCount(HMENU menu)
{
    std::lock_guard guard(menuLock);
    Menu* m = FindMenuLocked(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    std::lock_guard guard(menuLock);
    Menu* m = FindMenuLocked(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size())
        return 0xFFFFFFFF;
    const auto& it = m->items[static_cast<std::size_t>(position)];
    // An item that opens a sub-menu has no command, and is reported like a position out of range.
    return (it.flags & MF_POPUP) ? 0xFFFFFFFF : it.id;
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int maxCount, UINT flags)
{
    std::lock_guard guard(menuLock);
    int index = 0;
    Menu* m = Locate(menu, item, flags, index);
    if (!m)
        return 0;
    const std::wstring& s = m->items[static_cast<std::size_t>(index)].text;
    // Without a buffer the caller learns the length, not counting the closing null.
    if (!text || maxCount <= 0)
        return static_cast<int>(s.size());
    // One place is kept for the null: "Close" with maxCount 4 gives "Clo" and returns 3.
    const int count = std::min<int>(static_cast<int>(s.size()), maxCount - 1);
    std::copy_n(s.begin(), count, text);
    text[count] = 0;
    return count;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    std::lock_guard guard(menuLock);
    Menu* m = FindMenuLocked(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size())
        return nullptr;
    const auto& it = m->items[static_cast<std::size_t>(position)];
    return (it.flags & MF_POPUP) ? it.submenu : nullptr;
}

// Fills just the fields that fMask asks for and leaves the rest of the structure as it came.
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info)
{
    if (!info)
        return FALSE;
    std::lock_guard guard(menuLock);
    int index = 0;
    Menu* m = Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, index);
    if (!m)
        return FALSE;
    const auto& it = m->items[static_cast<std::size_t>(index)];
    if (info->fMask & (MIIM_STATE))
        info->fState = (it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE)) | (it.isDefault ? MFS_DEFAULT : 0);
    if (info->fMask & MIIM_ID)
        info->wID = it.id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = (it.flags & MF_POPUP) ? it.submenu : nullptr;
    if (info->fMask & MIIM_DATA)
        info->dwItemData = it.data;
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE))
        info->fType = it.flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP | MFT_RADIOCHECK);
    if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
        if (info->dwTypeData && info->cch > 0) {
            // On entry cch is the size of the buffer with the closing null, so one character less
            // is copied.
            const UINT count = std::min<UINT>(static_cast<UINT>(it.text.size()), info->cch - 1);
            std::copy_n(it.text.begin(), count, info->dwTypeData);
            info->dwTypeData[count] = 0;
        }
        // On return cch is the full length, whatever was copied: 5 characters into a buffer of 4
        // copy 3 and give 5. A caller can ask without a buffer first, then come back with one of
        // cch + 1.
        info->cch = static_cast<UINT>(it.text.size());
    }
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info)
{
    if (!info)
        return FALSE;
    std::lock_guard guard(menuLock);
    int index = 0;
    Menu* m = Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, index);
    if (!m)
        return FALSE;
    auto& it = m->items[static_cast<std::size_t>(index)];
    if (info->fMask & MIIM_STATE) {
        // The state is replaced, not added to: a bit missing from fState is cleared, and so is the
        // default mark.
        it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE)) |
                   (info->fState & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE));
        it.isDefault = (info->fState & MFS_DEFAULT) != 0;
    }
    if (info->fMask & MIIM_ID)
        it.id = info->wID;
    if (info->fMask & MIIM_SUBMENU) {
        it.submenu = info->hSubMenu;
        // MF_POPUP has to follow the handle, as the other functions trust this bit to tell a
        // sub-menu from a command. The sub-menu replaced here is not destroyed.
        it.flags = info->hSubMenu ? (it.flags | MF_POPUP) : (it.flags & ~MF_POPUP);
    }
    if (info->fMask & MIIM_DATA)
        it.data = info->dwItemData;
    if ((info->fMask & (MIIM_STRING | MIIM_TYPE)) && info->dwTypeData)
        it.text = info->dwTypeData;
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE))
        it.flags = (it.flags & ~(MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP | MFT_RADIOCHECK)) |
                   (info->fType & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP | MFT_RADIOCHECK));
    return TRUE;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition)
{
    std::lock_guard guard(menuLock);
    Menu* m = FindMenuLocked(menu);
    if (!m)
        return FALSE;
    // Each item is written, so the former default loses its mark in the same pass, and a value
    // that matches nothing leaves the menu without a default. Sub-menus are not searched.
    for (std::size_t i = 0; i < m->items.size(); ++i)
        m->items[i].isDefault = byPosition ? i == item : m->items[i].id == item;
    return TRUE;
}

HMENU GetMenu(HWND hwnd)
{
    auto lock = LockState();
    Window* w = FindWindowLocked(hwnd);
    // A child window has no menu bar, so the answer for it is null.
    return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu)
{
    {
        // The lock is let go before SetWindowPos, which may run the window's own code. The menu
        // that was set before is not destroyed and stays with the caller.
        auto lock = LockState();
        Window* w = FindLiveWindowLocked(hwnd);
        if (!w || (w->style & WS_CHILD))
            return FALSE;
        w->menu = menu;
    }
    // A menu bar takes its room from the client area, so the frame has to be worked out again; the
    // other flags keep place, size, order and activation as they are.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL DrawMenuBar(HWND hwnd)
{
    // The bar lies in the frame, outside the client area, hence RDW_FRAME.
    return RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
    if (!IsWindow(hwnd) || revert)
        return nullptr;
    // The menu is made at the first request and kept as a property of the window, so items a
    // program adds to it are there at the next call.
    HANDLE existing = GetPropW(hwnd, L"#sysmenu");
    if (existing)
        return static_cast<HMENU>(existing);
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, SC_RESTORE, L"&Restore");
    AppendMenuW(m, MF_STRING, SC_MOVE, L"&Move");
    AppendMenuW(m, MF_STRING, SC_MINIMIZE, L"Mi&nimize");
    AppendMenuW(m, MF_STRING, SC_MAXIMIZE, L"Ma&ximize");
    AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(m, MF_STRING, SC_CLOSE, L"&Close\tAlt+F4");
    SetPropW(hwnd, L"#sysmenu", m);
    return m;
}

namespace {

constexpr int kItemHeight = 22;
constexpr int kSeparatorHeight = 9;
// The column left of the text, where PaintPopup draws the check mark.
constexpr int kTextLeft = 28;
constexpr int kBorder = 2;

// One open pop-up. The rectangles come from the layout made when it opened, while the items are
// read again from the menu at each use; hot is -1 when no item is highlighted.
struct PopupState {
    HMENU menu = nullptr;
    HWND owner = nullptr;
    int hot = -1;
    std::vector<RECT> itemRects; // client coordinates
};

// RunPopup adds an entry after creating the window and removes it before destroying it. Messages
// that arrive outside that span find none, which is why lookups here test for the end.
std::map<HWND, PopupState>& Popups()
{
    static std::map<HWND, PopupState> popups; // GUI thread only
    return popups;
}

// Gives a copy made under the lock, so drawing and messages to the owner can go on without it,
// even if a handler changes the menu meanwhile. An unknown menu gives no items.
std::vector<MenuItem> ItemsOf(HMENU menu)
{
    std::lock_guard guard(menuLock);
    Menu* m = FindMenuLocked(menu);
    return m ? m->items : std::vector<MenuItem>{};
}

// Item rectangles and the pop-up's client size.
SIZE LayoutPopup(HMENU menu, std::vector<RECT>& rects)
{
    auto items = ItemsOf(menu);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    int width = 120;
    for (auto& it : items) {
        if (it.flags & MF_SEPARATOR)
            continue;
        SIZE s{};
        GetTextExtentPoint32(dc, it.text.c_str(), static_cast<int>(it.text.size()), &s);
        // The extra 40 pixels keep room at the right, where PaintPopup sets aside 20 for the
        // sub-menu arrow. A shortcut is measured together with its label.
        width = std::max<int>(width, s.cx + kTextLeft + 40);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    rects.clear();
    int y = kBorder;
    for (auto& it : items) {
        const int h = (it.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
        // For an item, a separator and an item the tops are 2, 24 and 33 and the last bottom is
        // 55. With the least width of 120 the pop-up is then 124 by 57.
        rects.push_back(RECT{kBorder, y, kBorder + width, y + h});
        y += h;
    }
    return SIZE{width + 2 * kBorder, y + kBorder};
}

// BeginPaint and EndPaint run even without an entry for the window; otherwise its area would stay
// invalid and WM_PAINT would come again and again.
void PaintPopup(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    auto it = Popups().find(hwnd);
    if (dc && it != Popups().end()) {
        RECT client{};
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
        FrameRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW));
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        auto items = ItemsOf(it->second.menu);
        // Bounded by both lists, because the menu may have gained or lost items since the layout
        // was made.
        for (std::size_t i = 0; i < items.size() && i < it->second.itemRects.size(); ++i) {
            RECT r = it->second.itemRects[i];
            const MenuItem& item = items[i];
            if (item.flags & MF_SEPARATOR) {
                RECT line{r.left + 4, (r.top + r.bottom) / 2, r.right - 4, (r.top + r.bottom) / 2 + 1};
                FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
                continue;
            }
            const bool grayed = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
            const bool hot = static_cast<int>(i) == it->second.hot;
            if (hot)
                FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
            // Gray comes before the highlight, so a disabled item keeps its gray text in either
            // case.
            SetTextColor(dc, GetSysColor(grayed ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
            if (item.flags & MF_CHECKED) {
                RECT mark{r.left, r.top, r.left + kTextLeft, r.bottom};
                DrawText(dc, L"\u2713", 1, &mark, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            }
            RECT text{r.left + kTextLeft, r.top, r.right - 20, r.bottom};
            std::wstring label = item.text;
            std::wstring accel;
            // "&Close\tAlt+F4" is split at the tab: the label is drawn at the left and the
            // shortcut at the right of the same rectangle.
            if (auto tab = label.find(L'\t'); tab != std::wstring::npos) {
                accel = label.substr(tab + 1);
                label.resize(tab);
            }
            DrawText(dc, label.c_str(), static_cast<int>(label.size()), &text, DT_VCENTER | DT_SINGLELINE);
            if (!accel.empty())
                DrawText(dc, accel.c_str(), static_cast<int>(accel.size()), &text, DT_VCENTER | DT_SINGLELINE | DT_RIGHT);
            if (item.flags & MF_POPUP) {
                RECT arrow{r.right - 20, r.top, r.right, r.bottom};
                DrawText(dc, L"\u25B8", 1, &arrow, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            }
        }
        SelectObject(dc, old);
    }
    EndPaint(hwnd, &ps);
}

// Mouse and key handling is not found here: RunPopup takes those messages from the queue and acts
// on them without dispatching them.
LRESULT PopupMenuProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        PaintPopup(hwnd);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, since PaintPopup fills the whole client area; erasing
        // it first would flicker.
        return 1;
    case WM_MOUSEACTIVATE:
        // A click on the menu must not take the activation away from the owner.
        return MA_NOACTIVATE;
    case MN_GETHMENU: {
        auto it = Popups().find(hwnd);
        return it == Popups().end() ? 0 : reinterpret_cast<LRESULT>(it->second.menu);
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Gives -1 for the border, for a point outside and for a window without an entry. Separators and
// disabled items count as hits, so callers ask Selectable as well.
int ItemAt(HWND popup, POINT client)
{
    auto it = Popups().find(popup);
    if (it == Popups().end())
        return -1;
    for (std::size_t i = 0; i < it->second.itemRects.size(); ++i)
        if (PtInRect(&it->second.itemRects[i], client))
            return static_cast<int>(i);
    return -1;
}

void SetHot(HWND popup, int index)
{
    auto it = Popups().find(popup);
    // Returning on no change spares a repaint and a WM_MENUSELECT for each small move within an
    // item.
    if (it == Popups().end() || it->second.hot == index)
        return;
    it->second.hot = index;
    InvalidateRect(popup, nullptr, FALSE);
    if (index >= 0) {
        auto items = ItemsOf(it->second.menu);
        // The owner is told when an item becomes highlighted, not when the highlight goes away.
        // WM_MENUSELECT names an item that opens a sub-menu by position, and other items by
        // command.
        if (static_cast<std::size_t>(index) < items.size())
            SendMessageW(it->second.owner, WM_MENUSELECT,
                MAKEWPARAM((items[static_cast<std::size_t>(index)].flags & MF_POPUP) ? index : items[static_cast<std::size_t>(index)].id,
                    items[static_cast<std::size_t>(index)].flags & 0xFFFF),
                reinterpret_cast<LPARAM>(it->second.menu));
    }
}

bool Selectable(const MenuItem& item)
{
    return !(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

// Runs one pop-up: returns the chosen command, 0 when dismissed; -1 when dismissed by a click
// outside, which ends every open level.
int RunPopup(HMENU menu, UINT flags, int x, int y, HWND owner, int depth)
{
    // Stops a menu that contains itself from opening without end; levels 0 to 8 can open.
    if (depth > 8)
        return 0;
    // Sent before the layout, so that items the owner adds, removes or changes in its handler are
    // measured and shown.
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(depth, FALSE));
    std::vector<RECT> rects;
    const SIZE size = LayoutPopup(menu, rects);
    // The point given is a corner or an edge chosen by the flags; from here on x and y are the top
    // left corner.
    if (flags & TPM_RIGHTALIGN)
        x -= size.cx;
    else if (flags & TPM_CENTERALIGN)
        x -= size.cx / 2;
    if (flags & TPM_BOTTOMALIGN)
        y -= size.cy;
    else if (flags & TPM_VCENTERALIGN)
        y -= size.cy / 2;
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST), &mi);
    // Keeps the pop-up inside the work area: with 0 to 1920 and a width of 200, x = 1800 becomes
    // 1720. The inner maximum keeps the bounds in order when the pop-up is wider than the area;
    // the left edge then wins.
    x = std::clamp<int>(x, mi.rcWork.left, std::max<int>(mi.rcWork.left, mi.rcWork.right - size.cx));
    y = std::clamp<int>(y, mi.rcWork.top, std::max<int>(mi.rcWork.top, mi.rcWork.bottom - size.cy));
    HWND popup = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"#32768", L"", WS_POPUP, x, y,
        size.cx, size.cy, owner, nullptr, nullptr, nullptr);
    if (!popup)
        return 0;
    // Needed before the window is shown, because UpdateWindow paints at once and PaintPopup reads
    // this entry.
    Popups()[popup] = PopupState{menu, owner, -1, rects};
    // Kept for the end, when the enclosing level, if there is one, becomes the innermost again.
    HWND previousActive = activePopup;
    activePopup = popup;
    ShowWindow(popup, SW_SHOWNA);
    UpdateWindow(popup);
    // With the capture, clicks outside the pop-up come here too, which is how they can dismiss it.
    SetCapture(popup);
    int result = 0;
    bool done = false;
    MSG msg{};
    while (!done) {
        // The menu ends without a choice when another window takes the capture, when its window is
        // gone, or when EndMenu has cleared activePopup.
        if (GetCapture() != popup || !IsWindow(popup) || activePopup != popup)
            break;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            // WM_QUIT was meant for the program's main loop, so it is posted again. In nested
            // menus each level takes it, passes it on and ends.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        const bool mouse = msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && msg.hwnd == popup;
        if (mouse) {
            POINT screen = msg.pt;
            POINT client = screen;
            ScreenToClient(popup, &client);
            const int index = ItemAt(popup, client);
            auto items = ItemsOf(menu);
            if (msg.message == WM_MOUSEMOVE) {
                // Moving onto a separator, a disabled item or the outside clears the highlight.
                SetHot(popup, index >= 0 && Selectable(items[static_cast<std::size_t>(index)]) ? index : -1);
                continue;
            }
            const bool press = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN;
            // The right button chooses an item just when the caller allowed it, though its press
            // outside still dismisses the menu.
            const bool release = msg.message == WM_LBUTTONUP || (msg.message == WM_RBUTTONUP && (flags & TPM_RIGHTBUTTON));
            if (index < 0) {
                // A press outside dismisses all levels. A release there is ignored, so a menu
                // opened by a press stays open when that button comes up beside it.
                if (press) {
                    result = -1;
                    done = true;
                }
                continue;
            }
            const MenuItem& item = items[static_cast<std::size_t>(index)];
            // A sub-menu opens at the press or at the release, whichever comes first, while a
            // command waits for the release below.
            if ((press || release) && (item.flags & MF_POPUP) && Selectable(item)) {
                SetHot(popup, index);
                RECT r = Popups()[popup].itemRects[static_cast<std::size_t>(index)];
                POINT at{r.right, r.top};
                ClientToScreen(popup, &at);
                // The sub-menu hangs from the right edge of its item. The alignment flags are
                // dropped, as they described the point given for the first menu.
                const int sub = RunPopup(item.submenu, flags & ~(TPM_RIGHTALIGN | TPM_CENTERALIGN | TPM_BOTTOMALIGN |
                                                                 TPM_VCENTERALIGN), at.x, at.y, owner, depth + 1);
                activePopup = popup;
                // The nested level had the capture and has let it go; without taking it back, the
                // test at the head of the loop would end this level too.
                if (IsWindow(popup))
                    SetCapture(popup);
                // A command or a click outside closes this level as well. 0, as after Escape,
                // closes the sub-menu alone and leaves this one open.
                if (sub != 0) {
                    result = sub;
                    done = true;
                }
                continue;
            }
            if (release && Selectable(item)) {
                result = static_cast<int>(item.id);
                done = true;
            }
            continue;
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            auto items = ItemsOf(menu);
            int hot = Popups()[popup].hot;
            const int n = static_cast<int>(items.size());
            if (msg.wParam == VK_ESCAPE) {
                done = true;
            } else if ((msg.wParam == VK_DOWN || msg.wParam == VK_UP) && n > 0) {
                const int step = msg.wParam == VK_DOWN ? 1 : -1;
                // At most one full round, so the search also ends in a menu where nothing can be
                // chosen.
                for (int i = 0; i < n; ++i) {
                    // Wraps at both ends. With 4 items and none highlighted, Down gives (-1 + 1 +
                    // 4) % 4 = 0 and Up gives (0 - 1 + 4) % 4 = 3.
                    hot = ((hot < 0 ? (step > 0 ? -1 : 0) : hot) + step + n) % n;
                    if (Selectable(items[static_cast<std::size_t>(hot)]))
                        break;
                }
                SetHot(popup, hot);
            } else if (msg.wParam == VK_RETURN && hot >= 0 && hot < n && Selectable(items[static_cast<std::size_t>(hot)])) {
                if (!(items[static_cast<std::size_t>(hot)].flags & MF_POPUP)) {
                    result = static_cast<int>(items[static_cast<std::size_t>(hot)].id);
                    done = true;
                }
            }
            continue;
        }
        // Dropped, so that the window with the focus does not receive characters or key releases
        // while the menu is open.
        if (msg.message == WM_KEYUP || msg.message == WM_CHAR)
            continue;
        TranslateMessage(&msg);
        // What is left, such as painting and timers, is dispatched as usual, so the program's
        // windows stay alive behind the menu.
        DispatchMessageW(&msg);
    }
    activePopup = previousActive;
    // If another window has taken the capture, it keeps it.
    if (GetCapture() == popup)
        ReleaseCapture();
    Popups().erase(popup);
    DestroyWindow(popup);
    SendMessageW(owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    return result;
}

} // namespace

namespace vela::ui {

// Has to run before the first menu opens: RunPopup creates its window from this class and gives up
// when that fails. "#32768" is the class name Windows itself uses for menus.
void RegisterMenuClass()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = &PopupMenuProc;
    wc.lpszClassName = L"#32768";
    RegisterClassExW(&wc);
}

bool PopupMenuItemRect(HWND popup, int index, RECT& screen)
{
    auto it = Popups().find(popup);
    if (it == Popups().end() || index < 0 || static_cast<std::size_t>(index) >= it->second.itemRects.size())
        return false;
    screen = it->second.itemRects[static_cast<std::size_t>(index)];
    POINT a{screen.left, screen.top};
    POINT b{screen.right, screen.bottom};
    // The stored rectangle is relative to the pop-up, so both corners are moved to the screen.
    ClientToScreen(popup, &a);
    ClientToScreen(popup, &b);
    screen = RECT{a.x, a.y, b.x, b.y};
    return true;
}

HWND ActivePopupMenu()
{
    return activePopup;
}

} // namespace vela::ui

// Runs the menu to its end before returning. With TPM_RETURNCMD the result is the chosen command,
// otherwise whether one was chosen; 0 stands for none.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS*)
{
    if (!IsMenu(menu) || !IsWindow(owner)) {
        SetLastError(1401);
        return FALSE;
    }
    EnsureStarted();
    if (!(flags & TPM_NONOTIFY)) {
        SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
        SendMessageW(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    }
    int chosen = RunPopup(menu, flags, x, y, owner, 0);
    // -1 has a meaning between nested levels alone; to the caller, a click outside is the same as
    // no choice.
    if (chosen < 0)
        chosen = 0;
    if (!(flags & TPM_NONOTIFY))
        SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
    if (flags & TPM_RETURNCMD)
        return chosen;
    // Posted and not sent, so the command is handled after this call has returned and the menu is
    // gone.
    if (chosen && !(flags & TPM_NONOTIFY))
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return chosen ? TRUE : FALSE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL EndMenu()
{
    if (!activePopup)
        return FALSE;
    // Closes nothing itself: RunPopup finds the change when it next tests its loop condition, and
    // does the cleaning up there.
    activePopup = nullptr;
    ReleaseCapture();
    return TRUE;
}
