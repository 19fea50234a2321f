#pragma once
// Small services the alarm configuration dialogs share: placing a dialog over another window,
// showing 8-bit organisation names, filling their device trees, copying tool tips, setting up
// the device tree and the list beside it, and what the task and plan editors do alike with their
// working copies, their name combo and the operation log.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mfc/AfxWin.h"
#include "win/Types.h"
#include "win/Utf.h"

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

// The record marks of the editors' working copies.
constexpr std::int32_t CONFIG_SAVED = 1;
constexpr std::int32_t CONFIG_DELETED = 2;
constexpr std::int32_t CONFIG_CHANGED = 3;

// prefix followed by the first number from id + 1 that no item's name already has.
template <class NamedMap>
CString FirstFreeName(const NamedMap& items, const CString& prefix, int id)
{
    auto taken = [&items](const CString& name) {
        return std::any_of(items.begin(), items.end(), [&name](const auto& entry) {
            return FieldText(entry.second.name) == std::wstring_view(name.GetString());
        });
    };
    for (int n = id + 1;; ++n) {
        CString name;
        name.Format(L"%s%d", prefix.GetString(), n);
        if (!taken(name))
            return name;
    }
}

// Whether an item other than the one with id is called name.
template <class NamedMap>
bool NameTakenByOther(const NamedMap& items, int id, const CString& name)
{
    return std::any_of(items.begin(), items.end(), [&](const auto& entry) {
        return entry.first != id && FieldText(entry.second.name) == std::wstring_view(name.GetString());
    });
}

// Whether an item is being edited (marked changed and not yet saved).
template <class EditedMap>
bool AnyItemChanged(const EditedMap& items)
{
    return std::any_of(items.begin(), items.end(),
                       [](const auto& entry) { return entry.second.change == CONFIG_CHANGED; });
}

// A save of the working copies: changed items become saved ones and deleted ones leave the map.
// Returns the name the operation log gives: a deleted item's, else name.
template <class EditedMap>
CString SettleEditedItems(EditedMap& items, const CString& name)
{
    CString logName = name;
    for (auto it = items.begin(); it != items.end();) {
        if (it->second.change == CONFIG_CHANGED) {
            it->second.change = CONFIG_SAVED;
        } else if (it->second.change == CONFIG_DELETED) {
            logName = WideText(it->second.name);
            it = items.erase(it);
            continue;
        }
        ++it;
    }
    return logName;
}

// The combo's selected line shows name for the item id, still selected; nothing without a
// selection.
void RenameSelectedLine(CComboBox& combo, const CString& name, int id);
// The combo's line whose item is id; the first line when none is.
int ComboLineOf(CComboBox& combo, int id);

// The controls an editor's edit mode changes: add and remove are enabled, save and cancel shown,
// and the name edit stands over the name combo.
struct EditModeControls {
    int add;
    int remove;
    int save;
    int cancel;
    CComboBox& combo;
    CEdit& nameEdit;
};
// Edit mode on: the name edit, over the combo in its place, holds the selected line's name, all of
// it selected. Off: the combo is back and has the focus.
void ShowEditMode(CWnd* dialog, const EditModeControls& controls, bool on);

// Posts the operation log record of an edit of the named item: the translated key, ":" and name.
void PostNamedOperationLog(IAlarmConfigHost* host, int code, const wchar_t* key, const CString& name);
