/*
 * Turns a tree item into open requests for the grid: it picks a pane from the selection, passes
 * over panes held by a running task, checks device state and live rights, posts the request and
 * moves the selection on. ChoosePane must run first in each open, since it sets panesLeft, which
 * limits the pane search, the collecting of channels and the selection's advance. Requests are
 * only queued; the results come back through the two result handlers, which update the tree's
 * marks.
 */
#include "devices/LiveVideoOpener.h"

#include <algorithm>
#include <cstring>

#include "devices/DeviceTreeItems.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/OrganizationCache.h"
#include "devices/OrganizationTreeFill.h"
#include "win/Utf.h"

namespace {

std::string IdOf(const CFLDevice& device)
{
    return std::string(FieldText(device.deviceId));
}

// The device a channel item belongs to, from the parent item; null for a server's channel or a
// parent without a node.
CFLDevice* ParentDevice(IOrgTreeTarget& tree, HTREEITEM item)
{
    CFLXmlNode* parent = tree.TreeNode(tree.TreeParent(item));
    // The node type is checked before the cast, because a channel's parent need not be a device;
    // callers then give up without a message.
    if (parent == nullptr || parent->GetNodeType() != FL_NODE_DEVICE)
        return nullptr;
    return static_cast<CFLDevice*>(parent);
}

}  // namespace

int SkipTaskPanes(ILiveGridView& grid, int start, int window, int& offset, int panesLeft)
{
    // With start 2, panesLeft 3 and panes 2 and 3 held, offset moves from 0 to 2 and pane 4's
    // window is returned. If pane 4 is held as well, offset reaches 3 and the result is 0. The
    // caller's offset moves along, so it always matches the window returned.
    while (window != 0 && grid.GetWindowState(window) == PANE_STATE_TASK) {
        if (++offset >= panesLeft)
            return 0;
        window = grid.GetWindowHandle(start + offset);
    }
    return window;
}

bool QueueChannelsInPanes(ILiveGridView& grid, ITaskStepSink* steps, int start, int panesLeft,
                          const std::vector<std::wstring>& deviceIds, const std::vector<int>& channels, int stream,
                          bool advanceSelection)
{
    int offset = 0;
    const std::size_t pairs = std::min(deviceIds.size(), channels.size());
    for (std::size_t p = 0; p < pairs; ++p) {
        // Tested before each channel, so false means at least one channel was left over: three
        // channels for two free panes queue two and fail on the third. What was posted before
        // stays posted.
        if (offset >= panesLeft)
            return false;
        int window = grid.GetWindowHandle(start + offset);
        if (window == 0)
            continue;
        window = SkipTaskPanes(grid, start, window, offset, panesLeft);
        if (window == 0)
            return false;
        if (steps != nullptr)
            steps->PostStep(MakeTaskRequest(TASK_STEP_SINGLE, TASK_ACTION_OPEN, TASK_SOURCE_OPERATOR, window,
                                            WideToUtf8(deviceIds[p]).c_str(), channels[p], stream));
        // Runs before offset moves on, so the + 1 names the next pane. After the last pane the
        // selection stays there instead of leaving the page.
        if (advanceSelection && offset + 1 < panesLeft)
            grid.SelectWindow(start + offset + 1);
        ++offset;
    }
    return true;
}

CLiveVideoOpener::PaneChoice CLiveVideoOpener::ChoosePane()
{
    const int first = grid.GetFirstVisibleWindow();
    const int selected = grid.GetSelectedWindow();
    // A selection before the shown page, or none at all, falls back to the first visible pane.
    // With first 0, nine panes and pane 7 selected, start is 7 and panesLeft 2.
    const int start = selected > first ? selected : first;
    panesLeft = std::max(0, first + grid.GetWindowCount() - start);
    return {start, grid.GetWindowHandle(start)};
}

bool CLiveVideoOpener::NextFreePane(const PaneChoice& pane, int& offset, int& window)
{
    window = pane.windowHandle;
    // True with window 0 lets the caller ask the user to select a window, while false means that
    // the panes ran out and the caller ends silently. Pane states matter only while a task runs.
    if (!grid.IsTaskRunning() || window == 0)
        return true;
    window = SkipTaskPanes(grid, pane.start, window, offset, panesLeft);
    return window != 0;
}

bool CLiveVideoOpener::PlayingStream(int windowHandle, bool mainStream, std::string& deviceId, int& channel)
{
    COrganizationCache* cache = GetOrgTreeCache();
    if (cache == nullptr || windowHandle == 0)
        return false;
    std::vector<LogicStreamInfo> streams;
    if (cache->GetWindowStreams(windowHandle, streams) != 0)
        return false;
    for (const LogicStreamInfo& stream : streams) {
        const bool isMain = (stream.stream & 0xFF) != 0;
        // Kind and state must both match, so a sub stream in the pane never counts as its main
        // stream. On false the two outputs are left unset and must not be used.
        if (stream.state == 1 && isMain == mainStream) {
            // The length is bounded by the array, since an id that fills it has no closing zero.
            deviceId.assign(stream.deviceId, ::strnlen(stream.deviceId, sizeof stream.deviceId));
            channel = stream.channel;
            return true;
        }
    }
    return false;
}

void CLiveVideoOpener::Queue(int windowHandle, const std::string& deviceId, int channel, int stream)
{
    if (links.steps != nullptr)
        links.steps->PostStep(MakeTaskRequest(TASK_STEP_SINGLE, TASK_ACTION_OPEN, TASK_SOURCE_OPERATOR, windowHandle,
                                              deviceId.c_str(), channel, stream));
}

void CLiveVideoOpener::SelectNext(int start, int offset)
{
    // With start 7 and panesLeft 2, offset 0 selects pane 8 and offset 1 leaves the selection
    // alone.
    if (offset + 1 < panesLeft)
        grid.SelectWindow(start + offset + 1);
}

void CLiveVideoOpener::ShowMessage(int number)
{
    if (links.messages != nullptr)
        links.messages->ShowMessageByIndex(number);
}

void CLiveVideoOpener::AddHistoryEntry(CFLXmlNode* node)
{
    if (links.history != nullptr)
        links.history->AddHistoryEntry(node);
}

void CLiveVideoOpener::OpenItemInNextWindow(HTREEITEM item)
{
    CFLXmlNode* node = item != nullptr ? tree.TreeNode(item) : nullptr;
    COrganizationCache* cache = GetOrgTreeCache();
    if (node == nullptr || cache == nullptr)
        return;
    PaneChoice pane = ChoosePane();
    int offset = 0;
    int w = 0;
    if (!NextFreePane(pane, offset, w))
        return;
    std::string playingId;
    int playingChannel = -1;
    const bool playing = PlayingStream(w, true, playingId, playingChannel);

    if (node->GetNodeType() == FL_NODE_DEVICE && static_cast<CFLDevice*>(node)->IsCamera()) {
        auto* device = static_cast<CFLDevice*>(node);
        const std::string id = IdOf(*device);
        if (w == 0) {
            ShowMessage(MSG_SELECT_WINDOW);
            return;
        }
        // The pane already shows this camera, so there is no request, no move of the selection and
        // no history entry. A camera is opened as channel 0.
        if (playing && playingId == id && playingChannel == 0)
            return;
        if (cache->GetDeviceState(id.c_str()) == 1 && device->rights.Flag(RIGHT_FLAG_LIVE) != 0) {
            Queue(w, id, 0, 0);
            SelectNext(pane.start, offset);
        } else {
            ShowMessage(MSG_DEVICE_NO_RIGHT);
        }
        // Reached after a refusal too, so the history records what was asked for, not only what
        // was opened.
        AddHistoryEntry(node);
        return;
    }
    if (node->GetNodeType() == FL_NODE_CHANNEL) {
        if (w == 0) {
            ShowMessage(MSG_SELECT_WINDOW);
            return;
        }
        CFLDevice* device = ParentDevice(tree, item);
        if (device == nullptr)
            return;
        const int number = static_cast<CFLChannel*>(node)->number;
        const std::string id = IdOf(*device);
        if (playing && playingId == id && playingChannel == number)
            return;
        // A channel needs its own live right, where a camera above needs only the device's live
        // flag.
        if (cache->GetDeviceState(id.c_str()) == 1 && device->rights.IsChannelGranted(RIGHT_BLOCK_LIVE, number)) {
            Queue(w, id, number, 0);
            SelectNext(pane.start, offset);
        } else {
            ShowMessage(MSG_DEVICE_NO_RIGHT);
        }
        AddHistoryEntry(node);
        return;
    }
    // Any other node, such as a department or a recorder, opens nothing here and only enters the
    // history.
    AddHistoryEntry(node);
}

void CLiveVideoOpener::OpenChannelSubStream(HTREEITEM item)
{
    CFLXmlNode* node = item != nullptr ? tree.TreeNode(item) : nullptr;
    COrganizationCache* cache = GetOrgTreeCache();
    if (node == nullptr || cache == nullptr || node->GetNodeType() != FL_NODE_CHANNEL)
        return;
    PaneChoice pane = ChoosePane();
    int offset = 0;
    int w = 0;
    if (!NextFreePane(pane, offset, w))
        return;
    if (w == 0) {
        ShowMessage(MSG_SELECT_WINDOW);
        return;
    }
    CFLDevice* device = ParentDevice(tree, item);
    if (device == nullptr)
        return;
    const int number = static_cast<CFLChannel*>(node)->number;
    const std::string id = IdOf(*device);
    std::string playingId;
    int playingChannel = -1;
    // Compares with sub streams only, so a channel playing here as main stream can still be
    // requested as sub stream. Unlike the main stream's open, a refusal stays silent and no
    // history entry is made.
    if (PlayingStream(w, false, playingId, playingChannel) && playingId == id && playingChannel == number)
        return;
    if (cache->GetDeviceState(id.c_str()) == 1 && device->rights.IsChannelGranted(RIGHT_BLOCK_LIVE, number)) {
        Queue(w, id, number, 1);
        SelectNext(pane.start, offset);
    }
}

void CLiveVideoOpener::CollectBelowItem(HTREEITEM item)
{
    // Not tested for null, because OpenItemInPanes has done so before starting the walk.
    COrganizationCache* cache = GetOrgTreeCache();
    for (HTREEITEM child = tree.TreeFirstChild(item); child != nullptr; child = tree.TreeNextSibling(child)) {
        // All levels of the recursion fill the same two lists, so this stops the whole walk once
        // there is a channel for every pane left.
        if (static_cast<int>(deviceIds.size()) >= panesLeft)
            return;
        CFLXmlNode* node = tree.TreeNode(child);
        if (node == nullptr)
            return;
        const int type = node->GetNodeType();
        if (type == FL_NODE_ORGANIZATION || type == FL_NODE_DEPARTMENT)
            CollectBelowItem(child);
        else
            cache->CollectOpenableChannels(node, deviceIds, channels, panesLeft);
    }
}

void CLiveVideoOpener::OpenItemInPanes(HTREEITEM item, int stream)
{
    CFLXmlNode* node = item != nullptr ? tree.TreeNode(item) : nullptr;
    COrganizationCache* cache = GetOrgTreeCache();
    if (node == nullptr || cache == nullptr)
        return;
    const PaneChoice pane = ChoosePane();
    deviceIds.clear();
    channels.clear();
    const int type = node->GetNodeType();
    if (type == FL_NODE_ORGANIZATION || type == FL_NODE_DEPARTMENT)
        CollectBelowItem(item);
    else
        cache->CollectOpenableChannels(node, deviceIds, channels, panesLeft);

    // When the panes run out the node gets no history entry, although the opens queued until then
    // remain.
    if (!QueueChannelsInPanes(grid, links.steps, pane.start, panesLeft, deviceIds, channels, stream, true))
        return;
    AddHistoryEntry(node);
}

void CLiveVideoOpener::OpenVideoById(int number)
{
    if (number < 0)
        return;
    // A channel with this number wins over a device; only without one is the number's decimal
    // text, 1203 as "1203", looked up among the devices.
    HTREEITEM item = tree.ItemMaps().channels.Find(number);
    if (item == nullptr)
        item = FindItemByKey(tree.ItemMaps().devices, std::to_wstring(number));
    if (item != nullptr)
        OpenItemInNextWindow(item);
}

void CLiveVideoOpener::OnOpenVideoResult(const LogicCommand& record)
{
    if (tree.TreeFirstChild(nullptr) == nullptr)
        return;
    // A failed open's text is the main view's to show, in its pane.
    if (record.value == 0)
        ShowVideoOpened(tree, record);
}

void CLiveVideoOpener::OnCloseVideoResult(const LogicCommand& record)
{
    const std::string id = RecordDeviceId(record);
    // The mark stays while another pane shows the channel: of two panes, closing one leaves a
    // count of 1 and only the second close clears it. The grid must have dropped the closed pane
    // before this runs.
    if (grid.CountWindowsShowingChannel(id.c_str(), record.channel) != 0)
        return;
    ShowVideoClosed(tree, record);
}
