#include "devices/MyTreeCtrl.h"

#include <vector>

#include "devices/DeviceTreeServices.h"
#include "model/FLDevice.h"
#include "model/OrganizationTreeFill.h"
#include "win/Utf.h"

namespace {

constexpr int kItemTextMax = 1025;

}  // namespace

CMyTreeCtrl::~CMyTreeCtrl()
{
    itemMaps.Clear();
}

HTREEITEM CMyTreeCtrl::FindNodeItem(int nodeType, const char* id) const
{
    return FindOrgTreeNodeItem(itemMaps, nodeType, id);
}

HTREEITEM CMyTreeCtrl::FindChannelItem(CFLDevice* device, int number, int kind)
{
    return ::FindChannelItem(*this, device, number, kind);
}

HTREEITEM CMyTreeCtrl::FindHostChannelItem(CFLAlarmHost* host, int number)
{
    return ::FindHostChannelItem(*this, host, number);
}

HTREEITEM CMyTreeCtrl::FindChannelItemByKey(const CString& key) const
{
    return FindItemByKey(itemMaps.channels, std::wstring(key.GetString()));
}

HTREEITEM CMyTreeCtrl::FindDeviceItemByKey(const CString& key) const
{
    return FindItemByKey(itemMaps.devices, std::wstring(key.GetString()));
}

bool CMyTreeCtrl::BuildItemInfoTip(HTREEITEM item, CString& text)
{
    CFLXmlNode* node = item != nullptr ? TreeNode(item) : nullptr;
    if (node == nullptr || node->GetNodeType() != FL_NODE_DEVICE)
        return false;
    text = BuildDeviceInfoTip(*static_cast<CFLDevice*>(node), DeviceTreeTranslator()).c_str();
    return true;
}

HTREEITEM CMyTreeCtrl::GetRootItem() const
{
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_ROOT, 0));
}

HTREEITEM CMyTreeCtrl::GetChildItem(HTREEITEM item) const
{
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM CMyTreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    if (item == nullptr)
        return nullptr;
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM CMyTreeCtrl::GetParentItem(HTREEITEM item) const
{
    if (item == nullptr)
        return nullptr;
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM CMyTreeCtrl::GetSelectedItem() const
{
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_CARET, 0));
}

HTREEITEM CMyTreeCtrl::HitTest(CPoint point, UINT* flags) const
{
    TVHITTESTINFO info{};
    info.pt = point;
    auto item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (flags != nullptr)
        *flags = info.flags;
    return item;
}

BOOL CMyTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const
{
    if (rect == nullptr)
        return FALSE;
    *reinterpret_cast<HTREEITEM*>(rect) = item;
    return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rect)));
}

BOOL CMyTreeCtrl::SelectItem(HTREEITEM item)
{
    return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
}

BOOL CMyTreeCtrl::SelectSetFirstVisible(HTREEITEM item)
{
    return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(item)));
}

BOOL CMyTreeCtrl::SelectDropTarget(HTREEITEM item)
{
    return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(item)));
}

BOOL CMyTreeCtrl::EnsureVisible(HTREEITEM item)
{
    return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL CMyTreeCtrl::Expand(HTREEITEM item, UINT code)
{
    return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
}

UINT CMyTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const
{
    return static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
}

int CMyTreeCtrl::GetItemImage(HTREEITEM item) const
{
    TVITEMW tv{};
    tv.mask = TVIF_HANDLE | TVIF_IMAGE;
    tv.hItem = item;
    if (!SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv)))
        return -1;
    return tv.iImage;
}

CString CMyTreeCtrl::GetItemText(HTREEITEM item) const
{
    std::vector<wchar_t> buffer(kItemTextMax, L'\0');
    TVITEMW tv{};
    tv.mask = TVIF_HANDLE | TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = buffer.data();
    tv.cchTextMax = kItemTextMax;
    if (!SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv)))
        return CString();
    return CString(tv.pszText != nullptr ? tv.pszText : L"");
}

DWORD_PTR CMyTreeCtrl::GetItemData(HTREEITEM item) const
{
    TVITEMW tv{};
    tv.mask = TVIF_HANDLE | TVIF_PARAM;
    tv.hItem = item;
    if (item == nullptr || !SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv)))
        return 0;
    return static_cast<DWORD_PTR>(tv.lParam);
}

CImageList* CMyTreeCtrl::SetImageList(CImageList* list, int kind)
{
    SendMessage(TVM_SETIMAGELIST, kind, reinterpret_cast<LPARAM>(list != nullptr ? list->m_hImageList : nullptr));
    return nullptr;
}

UINT CMyTreeCtrl::GetCount() const
{
    return static_cast<UINT>(SendMessage(TVM_GETCOUNT));
}

void CMyTreeCtrl::SetBkColor(COLORREF color)
{
    SendMessage(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(color));
}

void CMyTreeCtrl::SetTextColor(COLORREF color)
{
    SendMessage(TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(color));
}

HTREEITEM CMyTreeCtrl::TreeFirstChild(HTREEITEM parent)
{
    return parent == nullptr ? GetRootItem() : GetChildItem(parent);
}

HTREEITEM CMyTreeCtrl::TreeAppend(HTREEITEM parent, const std::wstring& text, int image)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent != nullptr ? parent : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    std::wstring copy = text;
    insert.item.pszText = copy.data();
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
}

void CMyTreeCtrl::TreeSetImage(HTREEITEM item, int image)
{
    TVITEMW tv{};
    tv.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    tv.hItem = item;
    tv.iImage = image;
    tv.iSelectedImage = image;
    SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&tv));
}

void CMyTreeCtrl::TreeSetText(HTREEITEM item, const std::wstring& text)
{
    std::wstring copy = text;
    TVITEMW tv{};
    tv.mask = TVIF_HANDLE | TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = copy.data();
    SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&tv));
}

std::wstring CMyTreeCtrl::TreeText(HTREEITEM item)
{
    return std::wstring(GetItemText(item).GetString());
}

void CMyTreeCtrl::TreeSetNode(HTREEITEM item, CFLXmlNode* node)
{
    TVITEMW tv{};
    tv.mask = TVIF_HANDLE | TVIF_PARAM;
    tv.hItem = item;
    tv.lParam = reinterpret_cast<LPARAM>(node);
    SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&tv));
}

CFLXmlNode* CMyTreeCtrl::TreeNode(HTREEITEM item)
{
    return reinterpret_cast<CFLXmlNode*>(GetItemData(item));
}

void CMyTreeCtrl::TreeDelete(HTREEITEM item)
{
    if (item != nullptr)
        SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
}

void CMyTreeCtrl::TreeExpand(HTREEITEM item, bool expand)
{
    Expand(item, expand ? TVE_EXPAND : TVE_COLLAPSE);
}

BOOL CMyTreeCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header != nullptr && header->code == TVN_SELCHANGED) {
            UpdateWindow();
            if (result != nullptr)
                *result = 0;
            return FALSE;  // the owner still hears of the change
        }
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CMyTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER)
        return 0;
    return CWnd::WindowProc(message, wParam, lParam);
}
