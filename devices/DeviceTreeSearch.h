#pragma once
// The device tree panel's search: an index of the department, device and channel items by name,
// the matches of the last searched text with a cursor that each further search advances and wraps,
// and the history of searched texts.

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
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
    // Starts taking the index from the record of the tree's last fill, on a worker thread: done
    // after the fill, it is ready before a person has typed a text, and the first search costs
    // what a later one does. The next search (or IndexedItems) takes it, waiting for it when it
    // is not ready; a search under way starts over then. The record is the fill's own: the
    // worker reaches nothing else.
    // A record whose departments stand for their members placed later is completed first (the
    // CompleteWith function), on this thread: by TakeOwedIndex, or the next search.
    void BeginIndex(IOrgTreeTarget& tree);
    // BeginIndex, and waits until the index is ready.
    void RebuildIndex(IOrgTreeTarget& tree);
    // How the tree's record is completed with the members of departments placed later
    // (OrgTreeRecordWithMembers with the tree's fill).
    void CompleteWith(std::function<std::shared_ptr<const OrgTreeFillRecord>()> complete)
    {
        completeRecord = std::move(complete);
    }
    // Completes the record that BeginIndex left to be completed and starts taking the index from
    // it on the worker thread; nothing when none is owed.
    void TakeOwedIndex();
    bool IndexOwed() const { return owed; }
    // How the children that its tree places later are placed, for a search that finds one of
    // them: a department item's members, a device item's channels. The found item is then looked
    // up in the tree's maps.
    void PlaceLaterWith(std::function<void(HTREEITEM item)> place) { placeLater = std::move(place); }
    // The indexed items, in the tree's order.
    std::vector<HTREEITEM> IndexedItems();

    // The next match of the text (compared in lower case, as a part of the item's name); null when
    // the text is empty or nothing matches. A text that differs from the last one starts over.
    HTREEITEM FindNext(const std::wstring& text);

    // Appends a text not searched before; the oldest goes beyond ten. False when it was there.
    bool RememberText(const std::wstring& text);

    const std::deque<std::wstring>& History() const { return history; }

private:
    // The names are in lower case and UTF-8, one after the other in one text, rather than a string
    // each: a large site's index holds 110,000 names.
    struct Index {
        std::shared_ptr<const OrgTreeFillRecord> record;  // the items and their channel ids
        std::string names;
        std::vector<std::uint32_t> nameEnds;  // the record's item i is named names[end(i - 1), end(i))
    };

    static Index TakeIndex(std::shared_ptr<const OrgTreeFillRecord> record);
    void StartIndex(std::shared_ptr<const OrgTreeFillRecord> record);
    // The items of the matched members and channels placed later, placed now.
    void PlaceMatchedLater(const std::vector<std::size_t>& matched);
    // The tree's item of a recorded one; null where it was not placed.
    HTREEITEM ItemOf(const OrgTreeNamedItem& item) const;
    std::string_view KeyOf(const OrgTreeNamedItem& item) const;
    // Takes the index the worker made, if there is one.
    void TakeReadyIndex();
    void StartSearch(const std::wstring& lowered);

    Index index;
    // The index being taken on the worker thread; replaced or destroyed, it waits for its end.
    std::future<Index> pending;
    IOrgTreeTarget* indexedTree = nullptr;  // the tree of the last BeginIndex
    std::function<void(HTREEITEM)> placeLater;
    std::function<std::shared_ptr<const OrgTreeFillRecord>()> completeRecord;
    bool owed = false;  // BeginIndex left the record to be completed
    std::vector<HTREEITEM> results;
    int cursor = 0;
    HTREEITEM lastFound = nullptr;
    std::wstring lastText;
    std::deque<std::wstring> history;
};
