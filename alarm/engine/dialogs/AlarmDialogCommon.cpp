#include "alarm/engine/dialogs/AlarmDialogCommon.h"

#include <algorithm>
#include <string>

#include "alarm/engine/dialogs/AlarmConfigHost.h"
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
