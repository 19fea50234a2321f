/*
 * Shared steps of the alarm configuration dialogs, written as free functions that keep no state
 * between calls. A dialog calls PrepareTreeAndList, InsertDialogListColumns and FitListToTree
 * while it sets itself up, and the tree and tip helpers while it is in use. RenameSelectedLine,
 * ComboLineOf and ShowEditMode rely on each combo line carrying its item's id as item data.
 * PostNamedOperationLog passes a finished edit to the host as a log record.
 */
#include "alarm/engine/dialogs/AlarmDialogCommon.h"

#include <algorithm>
#include <string>

#include "alarm/engine/dialogs/AlarmConfigHost.h"
#include "corvex/LogicCommand.h"
#include "devices/MyTreeCtrl.h"
#include "devices/OrganizationTreeFill.h"
#include "skin/ProcessListCtrl.h"
#include "skin/SkinServices.h"
#include "win/Utf.h"

void PlaceDialogOver(CWnd* dialog, HWND over, int width, int height)
{
    RECT area{};
    if (over == nullptr || !::GetWindowRect(over, &area))
        area = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    // Half the spare width goes on each side: over a window from 100 to 900, a 430 wide dialog
    // starts at 100 + 370 / 2 = 285. A dialog larger than the area sticks out on both sides.
    const int x = area.left + (area.right - area.left - width) / 2;
    const int y = area.top + (area.bottom - area.top - height) / 2;
    dialog->SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

CString AnsiText(const char* field, std::size_t size)
{
    return CString(Utf8ToWide(FieldText(field, size)).c_str());
}

CString WideText(const wchar_t* field, std::size_t size)
{
    return CString(std::wstring(FieldText(field, size)).c_str());
}

void FillAlarmDialogTree(CMyTreeCtrl& tree, int kinds)
{
    if (tree.GetSafeHwnd() == nullptr)
        return;
    FillOrganizationTree({.tree = &tree, .purpose = ORG_TREE_PURPOSE_ALARM, .kinds = kinds, .streamMask = 256});
}

void CopyTipText(const CString& text, wchar_t* buffer, int capacity)
{
    if (buffer == nullptr || capacity <= 0)
        return;
    // The capacity counts the terminator, so a buffer of 80 takes at most 79 characters of the
    // tip.
    const int length = std::min(text.GetLength(), capacity - 1);
    std::copy(text.GetString(), text.GetString() + length, buffer);
    buffer[length] = L'\0';
}

void AnswerTreeInfoTip(CMyTreeCtrl& tree, NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* tip = reinterpret_cast<NMTVGETINFOTIPW*>(header);
    CString text;
    if (tip->pszText == nullptr || tip->cchTextMax <= 0 || !tree.BuildItemInfoTip(tip->hItem, text))
        return;
    CopyTipText(text, tip->pszText, tip->cchTextMax);
}

void PrepareTreeAndList(CWnd* dialog, IAlarmConfigHost* host, CMyTreeCtrl& tree, CProcessListCtrl& list)
{
    TranslateSkinDialog(dialog);
    if (host != nullptr)
        if (CImageList* icons = host->DeviceTreeIcons())
            tree.SetImageList(icons, TVSIL_NORMAL);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
}

void InsertDialogListColumns(CProcessListCtrl& list, const DialogListColumn* columns, int count, int listStyle)
{
    for (int c = 0; c < count; ++c)
        list.InsertColumn(c, TranslateSkinText(columns[c].title), columns[c].format, columns[c].width);
    list.header.SetItemsOwnerDraw();
    list.listStyle = listStyle;
}

void FitListToTree(CProcessListCtrl& list, CMyTreeCtrl& tree, int width, int extraHeight)
{
    if (list.GetSafeHwnd() == nullptr || tree.GetSafeHwnd() == nullptr)
        return;
    CRect client;
    tree.GetClientRect(&client);
    list.SetWindowPos(nullptr, 0, 0, width, client.Height() + extraHeight, SWP_NOMOVE | SWP_NOZORDER);
}

void RenameSelectedLine(CComboBox& combo, const CString& name, int id)
{
    const int line = combo.GetCurSel();
    if (line < 0)
        return;
    // A combo line's text cannot be changed in place. Deleting the line also loses its id and the
    // selection, so both are set again; InsertString does not sort, so the line keeps its index.
    combo.DeleteString(line);
    combo.InsertString(line, name);
    combo.SetItemData(line, static_cast<DWORD_PTR>(id));
    combo.SetCurSel(line);
}

int ComboLineOf(CComboBox& combo, int id)
{
    for (int i = 0; i < combo.GetCount(); ++i)
        if (static_cast<int>(combo.GetItemData(i)) == id)
            return i;
    return 0;
}

void ShowEditMode(CWnd* dialog, const EditModeControls& controls, bool on)
{
    dialog->GetDlgItem(controls.add)->EnableWindow(on ? TRUE : FALSE);
    dialog->GetDlgItem(controls.remove)->EnableWindow(on ? TRUE : FALSE);
    dialog->GetDlgItem(controls.save)->ShowWindow(on ? SW_SHOW : SW_HIDE);
    dialog->GetDlgItem(controls.cancel)->ShowWindow(on ? SW_SHOW : SW_HIDE);
    CComboBox& combo = controls.combo;
    CEdit& nameEdit = controls.nameEdit;
    if (!on) {
        // The combo is shown and given the focus before the edit is hidden, so the focus never
        // rests on a hidden control.
        combo.ShowWindow(SW_SHOW);
        combo.SetFocus();
        nameEdit.ShowWindow(SW_HIDE);
        return;
    }
    combo.ShowWindow(SW_HIDE);
    CRect rect;
    // The rectangle comes in screen coordinates and the edit is placed in the dialog's, hence the
    // conversion.
    combo.GetWindowRect(&rect);
    dialog->ScreenToClient(&rect);
    nameEdit.SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), 22, SWP_NOZORDER);
    CString text;
    const int line = combo.GetCurSel();
    if (line >= 0)
        combo.GetLBText(line, text);
    nameEdit.SetWindowText(text);
    nameEdit.ShowWindow(SW_SHOW);
    nameEdit.SetFocus();
    nameEdit.SetSel(0, -1);
}

void PostNamedOperationLog(IAlarmConfigHost* host, int code, const wchar_t* key, const CString& name)
{
    if (host == nullptr)
        return;
    LogicCommand record = MakeLogicCommand(code);
    const std::string utf8Name = WideToUtf8(name.GetString());
    // The log record carries the name in two fields of its own as well as in the text after the
    // key.
    CopyFixedText(record.deviceId, utf8Name);
    CopyFixedText(record.secondText, utf8Name);
    SetOperationLogText(record, WideToUtf8(TranslateSkinText(key).GetString()) + ":" + utf8Name);
    host->PostLogicCommand(record);
}
