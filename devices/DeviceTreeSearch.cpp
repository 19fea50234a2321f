#include "devices/DeviceTreeSearch.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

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

void IndexItem(IOrgTreeTarget& tree, HTREEITEM item, std::vector<tagSearchItem>& index)
{
    if (CFLXmlNode* node = tree.TreeNode(item); node != nullptr) {
        switch (node->GetNodeType()) {
        case FL_NODE_DEPARTMENT:
            index.push_back({2, item, OrgTreeText(static_cast<CFLDepartment*>(node)->name)});
            break;
        case FL_NODE_DEVICE:
            index.push_back({2, item, OrgTreeText(static_cast<CFLDevice*>(node)->name)});
            break;
        case FL_NODE_CHANNEL:
            index.push_back({2, item, OrgTreeText(static_cast<CFLChannel*>(node)->name)});
            break;
        default:
            break;
        }
    }
    for (HTREEITEM child = tree.TreeFirstChild(item); child != nullptr; child = tree.TreeNextSibling(child))
        IndexItem(tree, child, index);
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
    // Every top-level item is walked, so that nodes under a second top-level department are found.
    for (HTREEITEM top = tree.TreeFirstChild(nullptr); top != nullptr; top = tree.TreeNextSibling(top))
        IndexItem(tree, top, index);
    channelIds.clear();
    for (const tagSearchItem& entry : index) {
        CFLXmlNode* node = tree.TreeNode(entry.item);
        channelIds.push_back(node->GetNodeType() == FL_NODE_CHANNEL ? static_cast<CFLChannel*>(node)->channelId : -1);
    }
}

void CDeviceTreeSearch::StartSearch(const std::wstring& lowered)
{
    lastFound = nullptr;
    lastText = lowered;
    cursor = 0;
    results.clear();
    for (std::size_t i = 0; i < index.size(); ++i) {
        if (Lowered(index[i].text).find(lowered) == std::wstring::npos)
            continue;
        if (channelIds[i] >= 0 && ChannelOfOfflineDevice(channelIds[i]))
            continue;
        results.push_back(index[i].item);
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
