// The playback page's record search: the request from the tree's selection and the time bars,
// the replies gathered into a pane's list, the record list and the time bars shown from it.

#include "PlaybackDlg.h"

#include "PlaybackMessages.h"
#include "corvex/LogicCommand.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/LocalDays.h"
#include "model/OrganizationCache.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

// Seconds that a search for a given play time reaches back before it: a request for 10:00:00
// begins at 09:58:00.
constexpr int kTwoMinutes = 120;

}  // namespace

// Joins the day shown in the calendar with a clock time, so the result depends on the day the
// calendar holds at the moment of the call.
std::int64_t CPlaybackDlg::CalendarDayAt(const TimeOfDay& time)
{
    int year = 0;
    int month = 0;
    int day = 0;
    calendar.GetDate(year, month, day);
    return LocalDateTime(year, month, day, time.hour, time.minute, time.second);
}

// Gives -1 for a combo box not created yet and for one without a selection, whose GetCurSel is
// negative; a row past the end of kRecordTypeOfRow ends the same way, so the table is not read out
// of range. SearchRecords sends nothing on -1.
int CPlaybackDlg::GetSelectedRecordType()
{
    const int row = typeCombo.GetSafeHwnd() != nullptr ? typeCombo.GetCurSel() : -1;
    return row >= 0 && row < static_cast<int>(std::size(kRecordTypeOfRow)) ? kRecordTypeOfRow[row] : -1;
}

// Row 0 means the device and row 1 the platform, so the order of the combo box's entries must stay
// in step with this mapping.
int CPlaybackDlg::GetSelectedSource()
{
    const int row = sourceCombo.GetSafeHwnd() != nullptr ? sourceCombo.GetCurSel() : -1;
    return row == 0 ? kSourceDevice : row == 1 ? kSourcePlatform : -1;
}

int CPlaybackDlg::GetSelectedListRow()
{
    return recordList.GetSafeHwnd() != nullptr ? recordList.GetNextItem(-1, LVNI_SELECTED) : -1;
}

// Leaves selection untouched when the selected pane's state is below kPlayStopped, so the caller
// has to preset it.
void CPlaybackDlg::GetPlaybackSelection(tagPlaybackSelection& selection)
{
    const tagWindowPlayState& state = windows[static_cast<std::size_t>(selectedWindow)];
    if (state.playState < kPlayStopped)
        return;
    selection.mode = kSelectionChannel;
    selection.channel = state.channel;
    // The count is the destination's size, so the pane's deviceId field must be at least as long.
    std::memcpy(selection.deviceId, state.deviceId, sizeof selection.deviceId);
    selection.time = CalendarDayAt(timeBar.current);
}

// Works in two passes. A pane that already holds this device and channel wins, and is stopped
// first if it plays or is paused, so the call is more than a query. Otherwise the first pane
// neither playing nor paused is taken, counted from the selected one and wrapping round: with 4
// panes and pane 2 selected the order would be 2, 3, 0, 1. The result is -1 when no pane is free.
int CPlaybackDlg::ChooseWindowForChannel(const char* deviceId, int channel)
{
    for (int window = 0; window < kPlaybackPanes; ++window) {
        tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
        if (state.playState >= kPlayStopped && state.channel == channel &&
            std::strncmp(state.deviceId, deviceId, sizeof state.deviceId) == 0) {
            if (state.playState == kPlayPlaying || state.playState == kPlayPaused)
                StopWindowPlayback(window);
            return window;
        }
    }
    for (int step = 0; step < kPlaybackPanes; ++step) {
        const int window = (selectedWindow + step) % kPlaybackPanes;
        const int playState = windows[static_cast<std::size_t>(window)].playState;
        if (playState != kPlayPlaying && playState != kPlayPaused)
            return window;
    }
    return -1;
}

// Returns 1 once a request is posted, which says nothing yet about records found, and -1 when none
// went out. A set range searches between the two marks of the time bar and takes precedence;
// otherwise fromPlayChannelAtTime searches the stretch up to time, or up to now when time is 0;
// with neither, the calendar's whole day is searched. The results arrive later in
// OnSearchRecordsReply.
int CPlaybackDlg::SearchRecords(int range, int fromPlayChannelAtTime, std::int64_t time)
{
    ready = 1;
    HTREEITEM item = tree.GetSafeHwnd() != nullptr ? tree.GetSelectedItem() : nullptr;
    auto* node = item != nullptr ? reinterpret_cast<CFLXmlNode*>(tree.GetItemData(item)) : nullptr;
    const CFLDevice* device = nullptr;
    int channel = 0;
    // Comparing 4 characters takes in the terminator, so only the exact type "IPC" matches. Such a
    // camera is searched as channel 0; for other devices one of their channels must be selected.
    if (node != nullptr && node->GetNodeType() == FL_NODE_DEVICE &&
        std::strncmp(static_cast<CFLDevice*>(node)->deviceType, "IPC", 4) == 0) {
        device = static_cast<CFLDevice*>(node);
    } else if (node != nullptr && node->GetNodeType() == FL_NODE_CHANNEL && node->parent != nullptr &&
               node->parent->GetNodeType() == FL_NODE_DEVICE) {
        device = static_cast<CFLDevice*>(node->parent);
        channel = static_cast<CFLChannel*>(node)->number;
    }
    if (device == nullptr) {
        ShowNumberedTip(6);
        return -1;
    }
    // One byte longer than the field and zero-filled, so an id that fills the whole field still
    // ends with a terminator here.
    char deviceId[sizeof device->deviceId + 1] = {};
    std::memcpy(deviceId, device->deviceId, strnlen(device->deviceId, sizeof device->deviceId));
    const int window = ChooseWindowForChannel(deviceId, channel);
    if (window < 0) {
        ShowNumberedTip(11);
        return -1;
    }
    const int source = GetSelectedSource();
    const int recordType = GetSelectedRecordType();
    if (source < 0 || recordType < 0)
        return -1;
    CString card;
    if (recordType == kRecordTypeCard && cardCombo.GetSafeHwnd() != nullptr)
        cardCombo.GetWindowText(card);

    tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    if (state.playState != kPlayPlaying && state.playState != kPlayPaused)
        state.ClearForSearch();

    RecordSearchRequest request;
    const std::int64_t day = CalendarDayAt(timeBar.current);
    request.days = DaysSince2000(day);
    if (range) {
        // The marks may stand in either order: current at 15:00 and committed at 09:00 search from
        // 09:00 to 15:00 of the calendar's day.
        const std::int64_t other = CalendarDayAt(timeBar.committed);
        request.begin = std::min(day, other);
        request.end = std::max(day, other);
    } else if (fromPlayChannelAtTime) {
        if (time != 0) {
            request.begin = time - kTwoMinutes;
            request.end = time;
            // The day searched is the requested time's: the calendar goes there.
            std::tm local{};
            // tm counts months from 0 and years from 1900, hence the corrections. SetDate takes
            // day, month, year, while GetDate fills year, month, day.
            if (PlatformLocalTime(static_cast<std::time_t>(time), &local))
                calendar.SetDate(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
            request.days = DaysSince2000(time);
        } else {
            const std::int64_t now = PlatformTime();
            // The setting is in minutes: 5 puts the begin 300 seconds before now.
            request.begin = now - static_cast<std::int64_t>(host.PlaybackBeforeMinutes()) * 60;
            request.end = now;
            request.days = DaysSince2000(now);
        }
        atTimeBegin = request.begin;
    } else {
        request.begin = CalendarDayAt(TimeOfDay{0, 0, 0});
        request.end = CalendarDayAt(TimeOfDay{23, 59, 59});
    }
    // Kept as well as sent: OnSearchRecordsReply drops replies with another id, so a new search
    // retires the one before it.
    lastRequestId = NextRequestId();
    request.requestId = lastRequestId;
    request.requester = kRequesterPlayback;
    request.recordType = recordType;
    request.source = source;
    request.channel = channel;
    request.deviceId = deviceId;
    request.cardNumber = WideToUtf8(card.GetString());
    host.PostLogicCommand(BuildRecordSearch(request));

    recordList.DeleteAllRows();
    // Stays 0 while replies are awaited; an empty or failed reply, which ends the search, sets it
    // back to 1.
    ready = 0;
    if (fromPlayChannelAtTime)
        atTimeRequestId = lastRequestId;
    ShowWindowStatus(window, true);
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));

    if (recordType == kRecordTypeCard && cardCombo.GetSafeHwnd() != nullptr) {
        const std::wstring text = card.GetString();
        const bool known = std::find(cardHistory.begin(), cardHistory.end(), text) != cardHistory.end();
        // An unknown card number joins at the back, and an eleventh entry pushes out the oldest.
        // Empty text is kept only when the history has no entry yet.
        if (!known && !(text.empty() && !cardHistory.empty())) {
            cardHistory.push_back(text);
            while (cardHistory.size() > 10)
                cardHistory.pop_front();
        }
        cardCombo.ResetContent();
        for (const std::wstring& entry : cardHistory)
            cardCombo.AddString(entry.c_str());
        // ResetContent empties the edit field together with the list, so the text has to be put
        // back.
        cardCombo.SetWindowText(text.c_str());
    }
    return 1;
}

// One search can bring several replies. Each with a count above 0 adds its records and leaves
// ready at 0; one with count 0 closes the search, and a failed one ends it at once. The pane is
// not remembered from the request but chosen again from the reply's device and channel.
void CPlaybackDlg::OnSearchRecordsReply(LogicCommand& record)
{
    if (RecordSearchRequester(record) != kRequesterPlayback)
        return;
    // The reply is ours: its item array is released whatever becomes of it.
    const RecordSearchReply reply = TakeRecordSearchReply(record);
    // Before the page is set up there is nothing to show the records in, so only the wait is
    // ended.
    if (!initialised) {
        ready = 1;
        return;
    }
    // A late reply of a search that a newer one replaced is dropped before it chooses a window:
    // the choice stops a window playing that channel, and its end would free the newer search's
    // wait.
    if (reply.requestId != lastRequestId)
        return;
    const int window = ChooseWindowForChannel(reply.deviceId.c_str(), reply.channel);
    if (window < 0) {
        ready = 1;
        ShowNumberedTip(11);
        return;
    }
    tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    bool finished = false;
    bool failed = false;
    bool refill = false;
    if (reply.result != 0) {
        ready = 1;
        failed = true;
        const std::wstring text = host.ResultTipText(LOGIC_CMD_QUERY_RECORDS, reply.result);
        if (!text.empty())
            ShowTip(255, text);
    } else if (reply.count > 0) {
        AddSearchResults(state, reply.items, reply.channel, reply.deviceId, reply.begin,
                         [] { return NextRequestId(); });
        state.searchDay = reply.days;
    } else {
        ready = 1;
        finished = true;
        // A closing reply carries no records itself, so the pane's list tells whether the search
        // found any. The record list is filled here, once, and not with each batch.
        if (!state.recordFiles.empty()) {
            ShowNumberedTip(26);
            refill = true;
        } else {
            ShowNumberedTip(8);
        }
    }
    // The pane is selected first because RefreshTimeBars and FillRecordList return at once for a
    // window other than selectedWindow.
    SelectPane(window);
    RefreshTimeBars(window);
    if (refill)
        FillRecordList(window);
    ShowWindowStatus(window, !(failed || refill));
    SetCursor(LoadCursorW(nullptr, failed || refill ? IDC_ARROW : IDC_WAIT));
    // Only the reply that ends a search started for a play time gets here with both conditions
    // met; clearing the id keeps the message to one per search.
    if (ready && reply.requestId == atTimeRequestId) {
        PostMessage(WM_TIMESECTION_CHANGED, 1, 0);
        atTimeRequestId = -1;
    }
    // Batches in between are not logged: the entry is written with the closing or failed reply.
    if (failed || finished)
        WriteRecordQueryLog(window, reply, failed);
}

void CPlaybackDlg::WriteRecordQueryLog(int window, const RecordSearchReply& reply, bool failed)
{
    RecordQueryLog log;
    log.failed = failed;
    log.recordType = reply.recordType;
    // Counts the pane's gathered list, as the closing reply's own count is 0.
    log.entries = static_cast<int>(windows[static_cast<std::size_t>(window)].recordFiles.size());
    log.channel = reply.channel;
    log.begin = reply.begin;
    log.end = reply.end;
    log.deviceId = reply.deviceId;
    // These texts stay in the log when the host does not know the device or channel, since it then
    // leaves both names untouched.
    CString deviceName(T(L"Nothing").c_str());
    CString channelName(T(L"Nothing").c_str());
    host.GetDeviceChannelNames(deviceName, reply.deviceId.c_str(), channelName, reply.channel);
    log.deviceName = deviceName.GetString();
    log.channelName = channelName.GetString();
    host.PostLogicCommand(BuildRecordQueryLog(log, [this](const wchar_t* key) { return T(key); }));
}

// Rebuilds the list from the pane's recordFiles. The panes share one list control, so a pane that
// is not selected must not write to it.
void CPlaybackDlg::FillRecordList(int window)
{
    if (window != selectedWindow || recordList.GetSafeHwnd() == nullptr)
        return;
    // Painting is held back while the rows change and made up for by the Invalidate at the end.
    recordList.SendMessage(WM_SETREDRAW, FALSE, 0);
    recordList.ClearCellData();
    recordList.DeleteAllRows();
    auto translate = [this](const wchar_t* key) { return T(key); };
    int row = 0;
    for (const tagWindowRecordFile& entry : windows[static_cast<std::size_t>(window)].recordFiles) {
        const tagRecordFile& item = entry.recordFile;
        recordList.InsertItem(row, std::to_wstring(row + 1).c_str());
        recordList.SetItemText(row, 1, LocalClockText(RecordBegin(item)).c_str());
        recordList.SetItemText(row, 2, LocalClockText(RecordEnd(item)).c_str());
        recordList.SetItemText(row, 3, SourceText(item.source, translate).c_str());
        recordList.SetItemText(row, 4, RecordTypeListText(item.recordType, translate).c_str());
        recordList.SetItemText(row, 5, std::to_wstring(item.fileLength).c_str());
        // Ties the row to its record: SelectListRowByFileId finds rows by this id, not by their
        // position.
        recordList.SetItemData(row, static_cast<DWORD_PTR>(entry.fileId));
        ++row;
    }
    recordList.SendMessage(WM_SETREDRAW, TRUE, 0);
    recordList.Invalidate(FALSE);
}

// Moves the calendar to the day of the pane's first file and the time bar to its start. Without
// such a file the bar goes to 00:00:00 and the calendar keeps its day. As searches take their day
// from the calendar, this also decides what the next one covers.
void CPlaybackDlg::RefreshTimeBars(int window)
{
    if (window != selectedWindow)
        return;
    slider.SetPos(0);
    UpdateButtonsForWindow(window);
    const tagWindowPlayState& state = windows[static_cast<std::size_t>(window)];
    std::int64_t first = 0;
    std::tm local{};
    if (state.GetFirstFileTime(first) == 1 && PlatformLocalTime(static_cast<std::time_t>(first), &local)) {
        calendar.SetDate(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
        timeBar.ShowTime(local.tm_hour, local.tm_min, local.tm_sec);
    } else {
        timeBar.ShowTime(0, 0, 0);
    }
    DayTimeline timeline;
    state.BuildDayTimeline(timeline);
    timeBar.SetRecordTypes(kDayMinutes, timeline.data());
}

// Visits every row, so that the former selection is cleared along the way. A fileId of 0 matches
// no row and thus only deselects.
void CPlaybackDlg::SelectListRowByFileId(int window, int fileId)
{
    if (recordList.GetSafeHwnd() == nullptr || window != selectedWindow)
        return;
    const int rows = recordList.GetItemCount();
    for (int row = 0; row < rows; ++row) {
        const bool match = static_cast<int>(recordList.GetItemData(row)) == fileId && fileId != 0;
        recordList.SetItemState(row, match ? LVIS_SELECTED : 0, LVIS_SELECTED);
        if (match)
            recordList.EnsureVisible(row, FALSE);
    }
}

// Searches the calendar's whole day, 00:00:00 to 23:59:59, whatever time was picked.
LRESULT CPlaybackDlg::OnTimelinePick(WPARAM, LPARAM)
{
    SearchRecords(0, 0, 0);
    return 0;
}

// Searches only the stretch between the time bar's current and committed marks.
LRESULT CPlaybackDlg::OnTimeSectionJump(WPARAM, LPARAM)
{
    SearchRecords(1, 0, 0);
    return 0;
}

int CPlaybackDlg::PlayChannelAtTime(const CString& key, int deviceFlag, std::int64_t time)
{
    if (tree.GetSafeHwnd() == nullptr)
        return -1;
    HTREEITEM item = deviceFlag ? tree.FindDeviceItemByKey(key) : tree.FindChannelItemByKey(key);
    // A key the tree does not hold plays nothing, rather than whatever the tree has selected.
    if (item == nullptr)
        return -1;
    // SearchRecords takes its device and channel from the tree's selection, so the item must be
    // selected before the call.
    tree.SelectItem(item);
    return SearchRecords(0, 1, time);
}

// Replaces whatever is left of an earlier queue. All channels share linkedTime, so each is
// searched for the same moment.
void CPlaybackDlg::PlayLinkedChannels(std::int64_t time, const std::vector<tagLinkedChannel>& channels)
{
    linkedQueue.assign(channels.begin(), channels.end());
    linkedTime = time;
    linkedMode = 1;
    PlayNextLinkedChannel();
}

// Starts at most one channel per call. An entry leaves the queue before it is tried, so the next
// call goes on with the one behind it. linkedMode is still 1 after the last channel has started
// and falls to 0 on the call that finds nothing more to start.
void CPlaybackDlg::PlayNextLinkedChannel()
{
    // A channel that cannot be played is passed over: no play reply would ever come for it to
    // start the rest of the queue.
    while (!linkedQueue.empty()) {
        const tagLinkedChannel linked = linkedQueue.front();
        linkedQueue.pop_front();
        CString key;
        int deviceFlag = 0;
        if (LinkedChannelKey(linked, key, deviceFlag) && PlayChannelAtTime(key, deviceFlag, linkedTime) == 1)
            return;
    }
    linkedMode = 0;
}

// A camera is played as the device itself (its id as the key), another device's channel by its
// channel id; false when the organisation does not know it or the user may not play it back.
bool CPlaybackDlg::LinkedChannelKey(const tagLinkedChannel& linked, CString& key, int& deviceFlag)
{
    COrganizationCache* cache = host.OrganizationCache();
    CFLDevice* device = cache != nullptr ? cache->FindDevice(linked.deviceId.c_str()) : nullptr;
    if (device == nullptr)
        return false;
    // A camera's playback right is one flag of the device; other devices are checked channel by
    // channel below.
    if (device->IsCamera()) {
        if (device->rights.Flag(RIGHT_FLAG_CAMERA_PLAYBACK) == 0)
            return false;
        key = CString(Utf8ToWide(linked.deviceId).c_str());
        deviceFlag = 1;
        return true;
    }
    // The cache cannot be null here, since the device was found through it.
    CFLChannel* channel = cache->FindDeviceChannel(device, linked.channel);
    if (channel == nullptr || !device->rights.IsChannelGranted(RIGHT_BLOCK_PLAYBACK, linked.channel))
        return false;
    key = CString(std::to_wstring(channel->channelId).c_str());
    deviceFlag = 0;
    return true;
}
