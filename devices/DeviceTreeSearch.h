#pragma once
// The device tree panel's search: an index of the department, device and channel items by name,
// the matches of the last searched text with a cursor that each further search advances and wraps,
// and the history of searched texts.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "devices/OrgTreeTarget.h"
#include "win/Types.h"

struct tagSearchItem {
    int searchType;  // 1 id, 2 name, 3 IP address
    HTREEITEM item;
    std::wstring text;
};

constexpr std::size_t kSearchHistorySize = 10;

// The next of the results from the cursor on, skipping the last found item, wrapping once to the
// start (where the last found item is forgotten); advances the cursor past it and remembers it.
// Null when there are no results.
HTREEITEM NextSearchResult(const std::vector<HTREEITEM>& results, int& cursor, HTREEITEM& lastFound);

class CDeviceTreeSearch {
public:
    // Takes the index from the items the tree's last fill placed (OrgTreeItemMaps::named), whose
    // nodes must still be the cache's.
    void RebuildIndex(IOrgTreeTarget& tree);
    // The indexed items, in the tree's order.
    std::vector<HTREEITEM> IndexedItems() const;

    // The next match of the text (compared in lower case, as a part of the item's name); null when
    // the text is empty or nothing matches. A text that differs from the last one starts over.
    HTREEITEM FindNext(const std::wstring& text);

    // Appends a text not searched before; the oldest goes beyond ten. False when it was there.
    bool RememberText(const std::wstring& text);

    const std::deque<std::wstring>& History() const { return history; }

private:
    // A name is a place in one text rather than a string of its own: a large site's index holds
    // 110,000 names, and one allocation each made the first search wait.
    struct Entry {
        HTREEITEM item;
        std::uint32_t nameAt;
        std::uint32_t nameLength;
        int channelId;  // -1 for other nodes: ids, not nodes, outlive a rebuild
    };

    void StartSearch(const std::wstring& lowered);

    std::vector<Entry> index;
    std::wstring names;  // every entry's name in lower case, one after the other
    std::vector<HTREEITEM> results;
    int cursor = 0;
    HTREEITEM lastFound = nullptr;
    std::wstring lastText;
    std::deque<std::wstring> history;
};
