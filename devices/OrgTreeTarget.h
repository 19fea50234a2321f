#pragma once
// The tree control the organisation fill writes into, as the fill sees it: walking and changing
// items, and the nine maps from a key text to the item that shows a node. The device tree control
// of the program implements it over the platform's tree view; tests use a tree in memory.

#include <map>
#include <string>

#include "win/Types.h"

class CFLXmlNode;

using OrgTreeItemMap = std::map<std::wstring, HTREEITEM>;

// Keys: devices, servers, alarm hosts and iDms nodes by their id; device channels by their channel
// id in decimal; alarm inputs, server channels and zones by "owner id|number"; iDms channels by
// their id text. The maps own nothing and keep entries of deleted items until they are cleared.
struct OrgTreeItemMaps {
    OrgTreeItemMap devices;
    OrgTreeItemMap channels;
    OrgTreeItemMap alarmInputs;
    OrgTreeItemMap servers;
    OrgTreeItemMap serverChannels;
    OrgTreeItemMap alarmHosts;
    OrgTreeItemMap hostChannels;
    OrgTreeItemMap idms;
    OrgTreeItemMap idmsChannels;

    void Clear()
    {
        for (OrgTreeItemMap* map : {&devices, &channels, &alarmInputs, &servers, &serverChannels, &alarmHosts,
                                    &hostChannels, &idms, &idmsChannels})
            map->clear();
    }
};

class IOrgTreeTarget {
public:
    virtual bool TreeHasWindow() = 0;
    // A null parent stands for the top level.
    virtual HTREEITEM TreeFirstChild(HTREEITEM parent) = 0;
    virtual HTREEITEM TreeNextSibling(HTREEITEM item) = 0;
    virtual HTREEITEM TreeParent(HTREEITEM item) = 0;
    // Appends a last child showing the node; null when the tree refused it.
    virtual HTREEITEM TreeAppend(HTREEITEM parent, const std::wstring& text, int image, CFLXmlNode* node) = 0;
    // Sets the normal and the selected image alike.
    virtual void TreeSetImage(HTREEITEM item, int image) = 0;
    virtual void TreeSetText(HTREEITEM item, const std::wstring& text) = 0;
    virtual std::wstring TreeText(HTREEITEM item) = 0;
    virtual void TreeSetNode(HTREEITEM item, CFLXmlNode* node) = 0;
    virtual CFLXmlNode* TreeNode(HTREEITEM item) = 0;
    // Deletes the item with everything below it.
    virtual void TreeDelete(HTREEITEM item) = 0;
    virtual void TreeExpand(HTREEITEM item, bool expand) = 0;
    // Held, the tree takes changes without repainting; let go, it repaints once.
    virtual void TreeHoldRedraw(bool) {}

    OrgTreeItemMaps& ItemMaps() { return itemMaps; }

protected:
    ~IOrgTreeTarget() = default;

    OrgTreeItemMaps itemMaps;
};
