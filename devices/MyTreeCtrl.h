#pragma once
// The tree control that shows the organisation wherever the program needs it: a standard tree
// view whose items carry their organisation node as item data, with the nine item maps the
// organisation fill writes, lookups by id and the device info tip.

#include <memory>
#include <vector>

#include "devices/DeviceTreeItems.h"
#include "mfc/AfxWin.h"
#include "devices/OrgTreeTarget.h"

class CFLDevice;

class CMyTreeCtrl : public CTreeCtrl, public IOrgTreeTarget {
public:
    CMyTreeCtrl() = default;
    ~CMyTreeCtrl() override;

    void ClearItemMaps() { itemMaps.Clear(); }
    // Type 2 device map, 5 server map, 6 alarm-host map, 8 iDms map; null for any other type.
    HTREEITEM FindNodeItem(int nodeType, const char* id) const;
    HTREEITEM FindChannelItem(CFLDevice* device, int number, int kind);
    HTREEITEM FindHostChannelItem(CFLAlarmHost* host, int number);
    HTREEITEM FindChannelItemByKey(const CString& key) const;
    HTREEITEM FindDeviceItemByKey(const CString& key) const;
    // The tip of a device item; false for any other item.
    bool BuildItemInfoTip(HTREEITEM item, CString& text);
    // A one-image list holding the item's icon, for dragging the item; null when it shows none.
    std::unique_ptr<CImageList> CreateDragImage(HTREEITEM item);

    // What the organisation fill does with the tree.
    bool TreeHasWindow() override { return GetSafeHwnd() != nullptr; }
    HTREEITEM TreeFirstChild(HTREEITEM parent) override;
    HTREEITEM TreeNextSibling(HTREEITEM item) override;
    HTREEITEM TreeParent(HTREEITEM item) override;
    HTREEITEM TreeAppend(HTREEITEM parent, const std::wstring& text, int image, CFLXmlNode* node) override;
    void TreeAppendAll(HTREEITEM parent, const OrgTreeNewItem* items, std::size_t count, HTREEITEM* inserted) override;
    void TreeSetImage(HTREEITEM item, int image) override;
    void TreeSetText(HTREEITEM item, const std::wstring& text) override;
    std::wstring TreeText(HTREEITEM item) override;
    void TreeSetNode(HTREEITEM item, CFLXmlNode* node) override;
    CFLXmlNode* TreeNode(HTREEITEM item) override;
    void TreeDelete(HTREEITEM item) override;
    void TreeExpand(HTREEITEM item, bool expand) override;
    void TreeOpenPlaced(HTREEITEM item) override;
    void TreeHoldRedraw(bool hold) override;
    void TreeReserve(std::size_t items) override;
    bool TreeSetChildrenLater(HTREEITEM item, bool later) override;
    bool TreeTakesChildrenLater() override { return GetSafeHwnd() != nullptr; }
    bool TreeSetRowsLater(HTREEITEM item, int rows) override;

protected:
    // The selection while the focus is elsewhere (every search result: the focus stays in the
    // search box) in the tree's own colours swapped, as readable as the focused one.
    afx_msg void OnCustomDraw(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    // The items of the last TreeAppendAll, kept for the next: a fill appends a batch per device.
    std::vector<TVITEMW> appendItems;
};
