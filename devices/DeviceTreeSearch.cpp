#include "devices/DeviceTreeSearch.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <iterator>
#include <string_view>

#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "model/OrganizationCache.h"
#include "devices/OrganizationTreeFill.h"

namespace {

std::wstring Lowered(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

std::wstring NameOf(CFLXmlNode* node)
{
    switch (node->GetNodeType()) {
    case FL_NODE_DEPARTMENT:
        return OrgTreeText(static_cast<CFLDepartment*>(node)->name);
    case FL_NODE_DEVICE:
        return OrgTreeText(static_cast<CFLDevice*>(node)->name);
    default:
        return OrgTreeText(static_cast<CFLChannel*>(node)->name);
    }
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

void CDeviceTreeSearch::RebuildIndex(IOrgTreeTarget& tree)
{
    lastText.clear();
    results.clear();
    index.clear();
    names.clear();
    // The fill's record holds the nodes under every top-level item, so that nodes under a second
    // top-level department are found.
    const std::vector<OrgTreeNamedItem>& named = tree.ItemMaps().named;
    index.reserve(named.size());
    // Room for names of a usual length: a text grown step by step is copied at each step, into
    // pages the system has to give first. Room not written to takes none.
    names.reserve(named.size() * 16);
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < named.size(); ++i) {
        // The nodes lie apart in memory: each is asked for ahead of its turn, so that the waits
        // for them overlap.
        if (i + kAhead < named.size())
            __builtin_prefetch(named[i + kAhead].node);
        const OrgTreeNamedItem& entry = named[i];
        const std::wstring name = NameOf(entry.node);
        const std::size_t at = names.size();
        std::transform(name.begin(), name.end(), std::back_inserter(names), [](wchar_t c) { return std::towlower(c); });
        const int channelId =
            entry.node->GetNodeType() == FL_NODE_CHANNEL ? static_cast<CFLChannel*>(entry.node)->channelId : -1;
        index.push_back(
            {entry.item, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(name.size()), channelId});
    }
}

std::vector<HTREEITEM> CDeviceTreeSearch::IndexedItems() const
{
    std::vector<HTREEITEM> items;
    for (const Entry& entry : index)
        items.push_back(entry.item);
    return items;
}

void CDeviceTreeSearch::StartSearch(const std::wstring& lowered)
{
    lastFound = nullptr;
    lastText = lowered;
    cursor = 0;
    results.clear();
    const std::wstring_view all(names);
    for (const Entry& entry : index) {
        if (all.substr(entry.nameAt, entry.nameLength).find(lowered) == std::wstring_view::npos)
            continue;
        if (entry.channelId >= 0 && ChannelOfOfflineDevice(entry.channelId))
            continue;
        results.push_back(entry.item);
    }
}

HTREEITEM CDeviceTreeSearch::FindNext(const std::wstring& text)
{
    if (text.empty())
        return nullptr;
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
