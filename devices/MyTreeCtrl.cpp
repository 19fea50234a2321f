/*
 * Puts the Windows tree control behind the interface through which the organisation tree is filled
 * and searched. Each item carries its node as a bare pointer in the item data, and nothing here
 * frees a node, so nodes must outlive their items or be replaced through TreeSetNode. Lookups by
 * id or key go through the item maps, while the Tree methods change the control itself, with bulk
 * appends, children announced before they exist and held redraw for large fills. It also draws the
 * selection of an unfocused tree, builds device tips and makes drag images.
 */
#include "devices/MyTreeCtrl.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "devices/DeviceTreeServices.h"
#include "model/FLDevice.h"
#include "devices/OrganizationTreeFill.h"
#include "win/Utf.h"
#include "skin/SkinServices.h"

BEGIN_MESSAGE_MAP(CMyTreeCtrl, CTreeCtrl)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CMyTreeCtrl::OnCustomDraw)
END_MESSAGE_MAP()

void CMyTreeCtrl::OnCustomDraw(NMHDR* header, LRESULT* result)
{
    auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(header);
    *result = CDRF_DODEFAULT;
    // The control sends item stages only when this first stage asks for them; without the reply
    // the code below would never see an item.
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        *result = CDRF_NOTIFYITEMDRAW;
        return;
    }
    const UINT state = draw->nmcd.uItemState;
    // Only an item that is selected but lacks the focus is recoloured; the others keep the default
    // drawing.
    if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT || !(state & CDIS_SELECTED) || (state & CDIS_FOCUS))
        return;
    COLORREF back = GetBkColor();
    COLORREF text = GetTextColor();
    // -1 means that the control uses the system colour, so the real colour is fetched before the
    // two are swapped.
    if (back == static_cast<COLORREF>(-1))
        back = ::GetSysColor(COLOR_WINDOW);
    if (text == static_cast<COLORREF>(-1))
        text = ::GetSysColor(COLOR_WINDOWTEXT);
    draw->clrTextBk = text;
    draw->clrText = back;
}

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
    // The :: is needed: inside the class the member of the same name hides the free function.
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
    // Text is left untouched when the item is not a device, so callers must look at the result
    // first.
    if (node == nullptr || node->GetNodeType() != FL_NODE_DEVICE)
        return false;
    text = BuildDeviceInfoTip(*static_cast<CFLDevice*>(node), [](const std::wstring& key) {
               return std::wstring(TranslateSkinText(key.c_str()).GetString());
           }).c_str();
    return true;
}

std::unique_ptr<CImageList> CMyTreeCtrl::CreateDragImage(HTREEITEM item)
{
    CImageList* icons = GetImageList(TVSIL_NORMAL);
    int image = -1;
    int selectedImage = -1;
    if (item == nullptr || icons == nullptr || !GetItemImage(item, image, selectedImage) || image < 0)
        return nullptr;
    int width = 0;
    int height = 0;
    // ExtractIcon makes a new icon that belongs to this method. The image list keeps its own copy
    // of the picture, so the icon can be destroyed right after the Add.
    HICON icon = icons->ExtractIcon(image);
    if (icon == nullptr || !ImageList_GetIconSize(*icons, &width, &height))
        return nullptr;
    auto drag = std::make_unique<CImageList>();
    // The icon must land at index 0, the only place in this one-picture list. The caller owns the
    // list returned.
    const bool made = drag->Create(width, height, ILC_COLOR32 | ILC_MASK, 1, 1) && drag->Add(icon) == 0;
    ::DestroyIcon(icon);
    return made ? std::move(drag) : nullptr;
}

HTREEITEM CMyTreeCtrl::TreeFirstChild(HTREEITEM parent)
{
    // Null stands for the top level, so a null result for a null parent means an empty tree.
    return parent == nullptr ? GetRootItem() : GetChildItem(parent);
}

HTREEITEM CMyTreeCtrl::TreeNextSibling(HTREEITEM item)
{
    return item != nullptr ? GetNextSiblingItem(item) : nullptr;
}

HTREEITEM CMyTreeCtrl::TreeParent(HTREEITEM item)
{
    return item != nullptr ? GetParentItem(item) : nullptr;
}

HTREEITEM CMyTreeCtrl::TreeAppend(HTREEITEM parent, const std::wstring& text, int image, CFLXmlNode* node)
{
    // The same image serves both states, so selecting an item does not change its icon.
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, text.c_str(), image, image, 0, 0,
                      reinterpret_cast<LPARAM>(node), parent != nullptr ? parent : TVI_ROOT, TVI_LAST);
}

void CMyTreeCtrl::TreeAppendAll(HTREEITEM parent, const OrgTreeNewItem* items, std::size_t count, HTREEITEM* inserted)
{
    std::vector<TVITEMW>& tvItems = appendItems;
    // The buffer is a member reused between calls; assign resets every entry, so no children flag
    // from an earlier batch lingers.
    tvItems.assign(count, TVITEMW{});
    for (std::size_t i = 0; i < count; ++i) {
        TVITEMW& item = tvItems[i];
        item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
        // TVITEMW declares the text as writable because it also serves for reading text back; the
        // cast only satisfies that type.
        item.pszText = const_cast<wchar_t*>(items[i].text);
        item.iImage = item.iSelectedImage = items[i].image;
        item.lParam = reinterpret_cast<LPARAM>(items[i].node);
        if (items[i].childrenLater) {
            // Claims a child that is not there yet, which gives the item its expand button before
            // its children are added.
            item.mask |= TVIF_CHILDREN;
            item.cChildren = 1;
        }
    }
    // The caller's array needs room for count handles. They are nulled first, so they are defined
    // even when nothing is appended.
    std::fill_n(inserted, count, nullptr);
    // A count beyond UINT_MAX is refused, as the cast would cut it down: 4294967297 would become
    // 1.
    if (count > 0 && count <= UINT_MAX)
        AppendItems(parent != nullptr ? parent : TVI_ROOT, tvItems.data(), static_cast<UINT>(count), inserted);
}

void CMyTreeCtrl::TreeSetImage(HTREEITEM item, int image)
{
    SetItemImage(item, image, image);
}

void CMyTreeCtrl::TreeSetText(HTREEITEM item, const std::wstring& text)
{
    SetItemText(item, text.c_str());
}

std::wstring CMyTreeCtrl::TreeText(HTREEITEM item)
{
    return std::wstring(GetItemText(item).GetString());
}

void CMyTreeCtrl::TreeSetNode(HTREEITEM item, CFLXmlNode* node)
{
    SetItemData(item, reinterpret_cast<DWORD_PTR>(node));
}

CFLXmlNode* CMyTreeCtrl::TreeNode(HTREEITEM item)
{
    return item != nullptr ? reinterpret_cast<CFLXmlNode*>(GetItemData(item)) : nullptr;
}

void CMyTreeCtrl::TreeDelete(HTREEITEM item)
{
    if (item != nullptr)
        DeleteItem(item);
}

void CMyTreeCtrl::TreeExpand(HTREEITEM item, bool expand)
{
    Expand(item, expand ? TVE_EXPAND : TVE_COLLAPSE);
}

void CMyTreeCtrl::TreeOpenPlaced(HTREEITEM item)
{
    if (GetSafeHwnd() == nullptr || item == nullptr)
        return;
    TVITEMW data{};
    data.mask = TVIF_STATE | TVIF_CHILDREN;
    data.hItem = item;
    data.stateMask = TVIS_EXPANDED;
    // As an expansion: an item without children, or open already, stays as it is.
    if (!GetItem(&data) || data.cChildren == 0 || (data.state & TVIS_EXPANDED) != 0)
        return;
    // Writes the state bits directly instead of calling Expand as TreeExpand does, and sets the
    // expanded-once bit along with them.
    SetItemState(item, TVIS_EXPANDED | TVIS_EXPANDEDONCE, TVIS_EXPANDED | TVIS_EXPANDEDONCE);
}

void CMyTreeCtrl::TreeHoldRedraw(bool hold)
{
    if (GetSafeHwnd() == nullptr)
        return;
    // This is a plain switch, not a counter: one release ends the hold however often it was set.
    // The release repaints, because changes made meanwhile were not drawn.
    SendMessage(WM_SETREDRAW, hold ? FALSE : TRUE, 0);
    if (!hold)
        Invalidate();
}

void CMyTreeCtrl::TreeReserve(std::size_t items)
{
    // Clamped before the cast, so that a huge number does not wrap round to a small one.
    if (GetSafeHwnd() != nullptr)
        ReserveItems(static_cast<UINT>(std::min<std::size_t>(items, UINT_MAX)));
}

bool CMyTreeCtrl::TreeSetRowsLater(HTREEITEM item, int rows)
{
    return GetSafeHwnd() != nullptr && item != nullptr && SetRowsLater(item, rows) != FALSE;
}

bool CMyTreeCtrl::TreeSetChildrenLater(HTREEITEM item, bool later)
{
    if (GetSafeHwnd() == nullptr || item == nullptr)
        return false;
    TVITEMW data{};
    data.mask = TVIF_CHILDREN;
    data.hItem = item;
    // 1 shows the expand button without any child item; 0 takes that claim back.
    data.cChildren = later ? 1 : 0;
    return SetItem(&data) != FALSE;
}
