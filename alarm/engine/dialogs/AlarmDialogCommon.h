#pragma once
// Small services the alarm configuration dialogs share: placing a dialog over another window,
// showing 8-bit organisation names, filling their device trees, copying tool tips and setting up
// the device tree and the list beside it.

#include <cstddef>

#include "mfc/AfxWin.h"
#include "win/Types.h"

class CMyTreeCtrl;
class CProcessListCtrl;
class IAlarmConfigHost;

// The header colour of the dialogs' lists.
constexpr COLORREF kDialogListHeaderColour = RGB(173, 171, 166);

// Sizes the dialog to width x height and centres it over the window (the screen when null).
void PlaceDialogOver(CWnd* dialog, HWND over, int width, int height);

// An 8-bit (UTF-8) name of a fixed field as shown text.
CString AnsiText(const char* field, std::size_t size);
template <std::size_t N>
CString AnsiText(const char (&field)[N])
{
    return AnsiText(field, N);
}
// A wide name of a fixed field, terminated or not.
CString WideText(const wchar_t* field, std::size_t size);
template <std::size_t N>
CString WideText(const wchar_t (&field)[N])
{
    return WideText(field, N);
}

// The organisation with departments, devices, channels and alarm inputs, and with kinds 2 also
// the alarm hosts and iDms, department 2 left out; nothing when the tree has no window.
void FillAlarmDialogTree(CMyTreeCtrl& tree, int kinds);

// Copies a tip into a notification's buffer of `capacity` characters, cut to fit.
void CopyTipText(const CString& text, wchar_t* buffer, int capacity);
// Answers the tree's TVN_GETINFOTIPW with the tip of the item.
void AnswerTreeInfoTip(CMyTreeCtrl& tree, NMHDR* header, LRESULT* result);

// A column of a dialog's list: its title (translated when inserted), width and alignment.
struct DialogListColumn {
    const wchar_t* title;
    int width;
    int format;
};
// The start of a dialog with a device tree beside a list: the dialog translated, the tree with the
// program's device icons, the list selecting whole rows.
void PrepareTreeAndList(CWnd* dialog, IAlarmConfigHost* host, CMyTreeCtrl& tree, CProcessListCtrl& list);
// The list's columns, translated, its header drawn by the list, and its row style.
void InsertDialogListColumns(CProcessListCtrl& list, const DialogListColumn* columns, int count, int listStyle);
// The list `width` wide and as high as the tree's client area and `extraHeight`; nothing until
// both have windows.
void FitListToTree(CProcessListCtrl& list, CMyTreeCtrl& tree, int width, int extraHeight);

// The smallest id from 0 to last that the map does not hold; -1 when all are taken or the map
// already holds an id outside that range (a damaged file: nothing new is added to it).
template <class IdMap>
int FirstFreeId(const IdMap& items, int last)
{
    for (const auto& entry : items)
        if (entry.first < 0 || entry.first > last)
            return -1;
    for (int id = 0; id <= last; ++id)
        if (items.find(id) == items.end())
            return id;
    return -1;
}
