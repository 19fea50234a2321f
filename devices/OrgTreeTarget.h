#pragma once
// The tree control the organisation fill writes into, as the fill sees it: walking and changing
// items, and the nine maps from a key text to the item that shows a node. The device tree control
// of the program implements it over the platform's tree view; tests use a tree in memory.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "win/PageAllocator.h"
#include "win/Types.h"

class CFLXmlNode;

// Hashed: a large site's maps hold 10,000 devices and 100,000 channels, and an ordered map's walk
// down its keys costs a cache miss at each step. Nothing depends on the order of the entries.
using OrgTreeItemMap = std::unordered_map<std::wstring, HTREEITEM>;

// Device channels by their channel id. A large site places 100,000 channel items in the tree's
// order and looks one up now and then: a list without an allocation per entry, put in id order at
// the first look-up after a change. A later entry of an id replaces the earlier one, as in a map.
class OrgTreeChannelItemMap {
public:
    void Set(int channelId, HTREEITEM item)
    {
        entries.emplace_back(channelId, item);
        // Refills without a clear between them would grow the list for ever: once it has doubled,
        // it is brought down to one entry per id. The entries a fill reserved room for come first
        // without a sort along the way.
        if (entries.size() > 2 * ordered + slack)
            Order();
    }
    // Null when the id has no item.
    HTREEITEM Find(int channelId) const
    {
        Order();
        auto it = std::lower_bound(entries.begin(), entries.end(), channelId,
                                   [](const Entry& entry, int id) { return entry.first < id; });
        return it != entries.end() && it->first == channelId ? it->second : nullptr;
    }
    bool empty() const { return entries.empty(); }
    void reserve(std::size_t count)
    {
        entries.reserve(count);
        slack = std::max(slack, count);
    }
    void clear()
    {
        entries.clear();
        ordered = 0;
        slack = kSlack;
    }

private:
    using Entry = std::pair<int, HTREEITEM>;
    static constexpr std::size_t kSlack = 4096;

    // Const for Find's sake: the order is not seen from outside. GUI thread only, as the maps are.
    void Order() const
    {
        if (ordered == entries.size())
            return;
        auto byId = [](const Entry& a, const Entry& b) { return a.first < b.first; };
        // Stable: of the entries of one id, the last set stays last, and is the one kept.
        std::stable_sort(entries.begin(), entries.end(), byId);
        std::size_t kept = 0;
        for (const Entry& entry : entries) {
            if (kept > 0 && entries[kept - 1].first == entry.first)
                entries[kept - 1] = entry;
            else
                entries[kept++] = entry;
        }
        entries.resize(kept);
        ordered = kept;
    }

    mutable std::vector<Entry, PageAllocator<Entry>> entries;
    mutable std::size_t ordered = 0;  // the leading entries in id order, one per id
    std::size_t slack = kSlack;       // how far the list grows past twice the ordered entries unordered
};

// Items by an id text, as the organisation holds it (UTF-8). A large site places 10,000 devices
// at every fill: the ids are kept one after the other in one text and the entries in one list,
// found through a table of entry numbers, without a heap block or a converted text per entry. A
// later item of an id replaces the earlier one.
class OrgTreeIdItemMap {
public:
    void Set(std::string_view id, HTREEITEM item);
    // Null when the id has no item.
    HTREEITEM Find(std::string_view id) const;
    bool empty() const { return entries.empty(); }
    std::size_t size() const { return entries.size(); }
    // Room for count ids, taken at once: no growth along a fill that knows its count.
    void reserve(std::size_t count);
    void clear();
    // Every id with its item, in the order they were first set.
    template <class F>
    void ForEach(F&& f) const
    {
        for (const Entry& entry : entries)
            f(std::string_view(ids).substr(entry.idAt, entry.idLength), entry.item);
    }

private:
    struct Entry {
        std::uint32_t idAt;
        std::uint32_t idLength;
        HTREEITEM item;
    };

    // The slot of the id in the table: its entry's, or the empty one it would take.
    std::size_t SlotOf(std::string_view id) const;
    void Grow(std::size_t count);

    std::vector<Entry> entries;
    std::string ids;
    std::vector<std::uint32_t> slots;  // entry number + 1, 0 empty; at most 70% taken
};

// A department, device or channel item the fill placed, with what the search needs of its node,
// copied while the fill has the node at hand: the search's index is taken on another thread, which
// must not reach into the organisation's nodes.
struct OrgTreeNamedItem {
    HTREEITEM item;
    std::uint32_t nameAt;  // the node's name, as it holds it (UTF-8), in OrgTreeFillRecord::names
    std::uint32_t nameLength;
    int channelId;  // -1 for departments and devices
    // A channel whose device's children are placed later: item is the device's until then.
    bool placedLater = false;
    // A member of a department whose members are placed later, or a channel of one: item is the
    // department's until then. The member's own item is found by the key in names at keyAt: a
    // device's id (for the device and its channels) or a server channel's "server id|number".
    // FL_NODE_DEPARTMENT stands for all the members of the department item, unnamed, until the
    // record is completed (OrgTreeRecordWithMembers).
    int memberOf = 0;  // FL_NODE_DEVICE, FL_NODE_SERVER or FL_NODE_DEPARTMENT; 0 for an item placed
    std::uint32_t keyAt = 0;
    std::uint32_t keyLength = 0;
};

// The department, device and channel items in the order a fill placed them, which is the tree's
// order. Written by that fill alone: the next one starts a record of its own, so that one being
// read elsewhere is never changed under its reader.
// Its blocks are put in at once: a large site's record is megabytes, all of it written as the
// tree is filled.
struct OrgTreeFillRecord {
    std::vector<OrgTreeNamedItem, PageAllocator<OrgTreeNamedItem>> items;
    // The items' names, one after the other.
    std::basic_string<char, std::char_traits<char>, PageAllocator<char>> names;
    // Some department stands for its members placed later: listing them is a walk of the site's
    // devices, which the fill leaves to the search.
    bool membersLater = false;
};

// Keys: devices, servers, alarm hosts and iDms nodes by their id; device channels by their channel
// id; alarm inputs, server channels and zones by "owner id|number"; iDms channels by their id
// text. The maps own nothing and keep entries of deleted items until they are cleared.
struct OrgTreeItemMaps {
    OrgTreeIdItemMap devices;
    OrgTreeChannelItemMap channels;
    OrgTreeItemMap alarmInputs;
    OrgTreeItemMap servers;
    OrgTreeItemMap serverChannels;
    OrgTreeItemMap alarmHosts;
    OrgTreeItemMap hostChannels;
    OrgTreeItemMap idms;
    OrgTreeItemMap idmsChannels;
    // The last fill's record: the search takes its index from here, as walking a large site's
    // tree control item by item made a person wait for the first search. It lists as well the
    // members of departments placed later.
    std::shared_ptr<OrgTreeFillRecord> named = std::make_shared<OrgTreeFillRecord>();
    // Departments (id, item) whose devices, alarm hosts, iDms nodes and servers the fill left to
    // be placed when the tree asks for them; their members have no entries in the maps until then.
    std::vector<std::pair<int, HTREEITEM>> departmentsLater;

    void Clear()
    {
        channels.clear();
        devices.clear();
        named = std::make_shared<OrgTreeFillRecord>();
        departmentsLater.clear();
        for (OrgTreeItemMap* map :
             {&alarmInputs, &servers, &serverChannels, &alarmHosts, &hostChannels, &idms, &idmsChannels})
            map->clear();
    }
};

// A child a fill appends: its text, ended by a nul, its image and its node; childrenLater shows
// it with the expand mark of children to come, as TreeSetChildrenLater(item, true) does, in a
// tree that TreeTakesChildrenLater.
struct OrgTreeNewItem {
    const wchar_t* text;
    int image;
    CFLXmlNode* node;
    bool childrenLater = false;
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
    // Appends the items as last children of parent, in their order, each as TreeAppend would;
    // inserted[i] is null where the tree refused items[i]. A large site's devices have a hundred
    // thousand channels: the tree takes a device's children at once.
    virtual void TreeAppendAll(HTREEITEM parent, const OrgTreeNewItem* items, std::size_t count, HTREEITEM* inserted)
    {
        for (std::size_t i = 0; i < count; ++i)
            inserted[i] = TreeAppend(parent, items[i].text, items[i].image, items[i].node);
    }
    // Sets the normal and the selected image alike.
    virtual void TreeSetImage(HTREEITEM item, int image) = 0;
    virtual void TreeSetText(HTREEITEM item, const std::wstring& text) = 0;
    virtual std::wstring TreeText(HTREEITEM item) = 0;
    virtual void TreeSetNode(HTREEITEM item, CFLXmlNode* node) = 0;
    virtual CFLXmlNode* TreeNode(HTREEITEM item) = 0;
    // Deletes the item with everything below it.
    virtual void TreeDelete(HTREEITEM item) = 0;
    virtual void TreeExpand(HTREEITEM item, bool expand) = 0;
    // Opens an item the fill placed, as TreeExpand(item, true) does, without telling the tree's
    // owner: none acts on a department's opening, and a large site's fill opens a hundred.
    virtual void TreeOpenPlaced(HTREEITEM item) { TreeExpand(item, true); }
    // Held, the tree takes changes without repainting; let go, it repaints once.
    virtual void TreeHoldRedraw(bool) {}
    // Room for this many items, asked for by a fill of the empty tree before it places them.
    virtual void TreeReserve(std::size_t) {}
    // Shows the item as one with children (that it does not have yet) or not, as the expand
    // button does; false when the tree cannot, and the children are then placed at once.
    virtual bool TreeSetChildrenLater(HTREEITEM, bool) { return false; }
    // Whether TreeSetChildrenLater and an appended item's childrenLater take in this tree.
    virtual bool TreeTakesChildrenLater() { return false; }
    // Counts rows of children after the item's own that the tree asks its owner for when something
    // walks into them (0 drops them); false when the tree cannot, and the children are then placed
    // at once.
    virtual bool TreeSetRowsLater(HTREEITEM, int) { return false; }

    OrgTreeItemMaps& ItemMaps() { return itemMaps; }

protected:
    ~IOrgTreeTarget() = default;

    OrgTreeItemMaps itemMaps;
};
