#include "devices/DeviceTreeSearch.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string_view>
#include <utility>

#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "model/OrganizationCache.h"
#include "devices/OrganizationTreeFill.h"
#include "win/Utf.h"

namespace {

std::wstring Lowered(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

// Whether a text holds a character no name can: the names' UTF-8 stands for characters, and
// such a character would stand as U+FFFD there.
bool HoldsNoCharacter(std::wstring_view text)
{
    return std::any_of(text.begin(), text.end(), [](wchar_t c) {
        const auto code = static_cast<char32_t>(c);
        return code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF);
    });
}

// A channel whose device is off line cannot be opened, so it is not offered.
bool ChannelOfOfflineDevice(int channelId)
{
    COrganizationCache* cache = GetOrgTreeCache();
    if (cache == nullptr)
        return false;
    const std::string id = std::to_string(channelId);
    CFLXmlNode* parent = nullptr;
    CFLXmlNode* found = nullptr;
    if (cache->FindNodeAndParent(id.c_str(), FL_NODE_CHANNEL, &parent, &found) != 1 || parent == nullptr ||
        parent->GetNodeType() != FL_NODE_DEVICE)
        return false;
    auto* device = static_cast<CFLDevice*>(parent);
    const std::string deviceId(device->deviceId, ::strnlen(device->deviceId, sizeof device->deviceId));
    return cache->GetDeviceState(deviceId.c_str()) == 0;
}

}  // namespace

HTREEITEM NextSearchResult(const std::vector<HTREEITEM>& results, int& cursor, HTREEITEM& lastFound)
{
    const int size = static_cast<int>(results.size());
    if (size == 0)
        return nullptr;
    if (cursor < 0 || cursor >= size) {
        cursor = 0;
        lastFound = nullptr;
    }
    while (results[static_cast<std::size_t>(cursor)] == lastFound) {
        if (++cursor >= size) {
            cursor = 0;
            lastFound = nullptr;
        }
    }
    lastFound = results[static_cast<std::size_t>(cursor)];
    ++cursor;
    return lastFound;
}

CDeviceTreeSearch::Index CDeviceTreeSearch::TakeIndex(std::shared_ptr<const OrgTreeFillRecord> record)
{
    Index taken;
    taken.nameEnds.reserve(record->items.size());
    taken.names.reserve(record->names.size());
    const std::string_view names(record->names);
    for (const OrgTreeNamedItem& item : record->items) {
        // In lower case as the tree shows the name: wide, a malformed byte as U+FFFD.
        std::wstring name = Utf8ToWide(names.substr(item.nameAt, item.nameLength));
        std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return std::towlower(c); });
        taken.names += WideToUtf8(name);
        taken.nameEnds.push_back(static_cast<std::uint32_t>(taken.names.size()));
    }
    taken.record = std::move(record);
    return taken;
}

void CDeviceTreeSearch::BeginIndex(IOrgTreeTarget& tree)
{
    indexedTree = &tree;
    std::shared_ptr<const OrgTreeFillRecord> record = tree.ItemMaps().named;
    owed = record->membersLater && completeRecord;
    if (owed) {
        pending = {};  // an index of the tree before, under way, is not taken (its end waited for)
        return;
    }
    StartIndex(std::move(record));
}

void CDeviceTreeSearch::StartIndex(std::shared_ptr<const OrgTreeFillRecord> record)
{
    // Deferred allowed: when no thread can be had, the index is taken at the first search instead.
    pending = std::async(std::launch::async | std::launch::deferred, &CDeviceTreeSearch::TakeIndex, std::move(record));
}

void CDeviceTreeSearch::TakeOwedIndex()
{
    if (!owed)
        return;
    owed = false;
    StartIndex(completeRecord());
}

void CDeviceTreeSearch::RebuildIndex(IOrgTreeTarget& tree)
{
    BeginIndex(tree);
    TakeOwedIndex();
    pending.wait();
}

void CDeviceTreeSearch::TakeReadyIndex()
{
    TakeOwedIndex();
    if (!pending.valid())
        return;
    index = pending.get();
    lastText.clear();
    results.clear();
}

std::vector<HTREEITEM> CDeviceTreeSearch::IndexedItems()
{
    TakeReadyIndex();
    std::vector<HTREEITEM> items;
    if (index.record != nullptr)
        for (const OrgTreeNamedItem& item : index.record->items)
            items.push_back(item.item);
    return items;
}

void CDeviceTreeSearch::StartSearch(const std::wstring& lowered)
{
    lastFound = nullptr;
    lastText = lowered;
    cursor = 0;
    results.clear();
    if (index.record == nullptr || HoldsNoCharacter(lowered))
        return;
    // A text's UTF-8 lies within a name's exactly where its characters lie within the name's.
    const std::string text = WideToUtf8(lowered);
    const std::string_view names(index.names);
    const auto& items = index.record->items;
    std::vector<std::size_t> matched;
    std::uint32_t nameAt = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::uint32_t nameEnd = index.nameEnds[i];
        const bool matches = names.substr(nameAt, nameEnd - nameAt).find(text) != std::string_view::npos;
        nameAt = nameEnd;
        if (!matches || (items[i].channelId >= 0 && ChannelOfOfflineDevice(items[i].channelId)))
            continue;
        matched.push_back(i);
    }
    PlaceMatchedLater(matched);
    for (std::size_t i : matched)
        if (HTREEITEM item = ItemOf(items[i]); item != nullptr)
            results.push_back(item);
}

std::string_view CDeviceTreeSearch::KeyOf(const OrgTreeNamedItem& item) const
{
    return std::string_view(index.record->names).substr(item.keyAt, item.keyLength);
}

HTREEITEM CDeviceTreeSearch::ItemOf(const OrgTreeNamedItem& item) const
{
    if (item.memberOf == 0 && !item.placedLater)
        return item.item;
    if (indexedTree == nullptr)
        return nullptr;
    const OrgTreeItemMaps& maps = indexedTree->ItemMaps();
    if (item.memberOf == FL_NODE_SERVER) {
        auto it = maps.serverChannels.find(Utf8ToWide(KeyOf(item)));
        return it != maps.serverChannels.end() ? it->second : nullptr;
    }
    if (item.channelId >= 0)
        return maps.channels.Find(item.channelId);
    return maps.devices.Find(KeyOf(item));
}

void CDeviceTreeSearch::PlaceMatchedLater(const std::vector<std::size_t>& matched)
{
    if (!placeLater || indexedTree == nullptr)
        return;
    const auto& items = index.record->items;
    // The departments first, then the devices in them: a device's item exists once its
    // department's members are placed. Each once, all before any channel look-up: the channel map
    // is put in order at the first look-up after a change, not after each device.
    HTREEITEM lastDepartment = nullptr;
    for (std::size_t i : matched) {
        if (items[i].memberOf == 0 || items[i].item == lastDepartment)
            continue;
        lastDepartment = items[i].item;
        placeLater(lastDepartment);
    }
    HTREEITEM lastDevice = nullptr;
    for (std::size_t i : matched) {
        const OrgTreeNamedItem& item = items[i];
        HTREEITEM device = nullptr;
        if (item.placedLater)
            device = item.item;
        else if (item.memberOf == FL_NODE_DEVICE && item.channelId >= 0)
            device = indexedTree->ItemMaps().devices.Find(KeyOf(item));
        if (device == nullptr || device == lastDevice)
            continue;
        lastDevice = device;
        placeLater(device);
    }
}

HTREEITEM CDeviceTreeSearch::FindNext(const std::wstring& text)
{
    if (text.empty())
        return nullptr;
    TakeReadyIndex();
    const std::wstring lowered = Lowered(text);
    if (lowered != lastText || results.empty())
        StartSearch(lowered);
    if (results.empty())
        return nullptr;
    return NextSearchResult(results, cursor, lastFound);
}

bool CDeviceTreeSearch::RememberText(const std::wstring& text)
{
    if (std::find(history.begin(), history.end(), text) != history.end())
        return false;
    history.push_back(text);
    while (history.size() > kSearchHistorySize)
        history.pop_front();
    return true;
}
