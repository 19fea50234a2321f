// The slice-analysis window: opening for a channel, the day search, cutting and placing the
// slices, the zoom windows, selection and paging, closing and painting.

#include "SliceAnalyseDlg.h"

#include "RecordSearch.h"
#include "corvex/LogicCommand.h"
#include "model/LocalDays.h"
#include "res/SliceAnalyseResources.h"
#include "skin/SkinMessages.h"
#include "win/Time.h"
#include "win/User.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

// Half an hour in seconds, as long as the longest of kMinuteChoices. A cut of 30 minutes before
// 00:10 begins at 23:40 of the previous day, still inside the searched span; a longer choice would
// need a wider margin.
constexpr int kDaySpanMargin = 1800;
constexpr COLORREF kListBackColour = RGB(52, 52, 52);
constexpr COLORREF kVolumeColour = RGB(36, 119, 189);
constexpr COLORREF kSelectionColour = RGB(21, 167, 252);
constexpr int kMinuteChoices[] = {1, 2, 5, 10, 15, 20, 30};

std::int64_t LocalAt(const std::tm& date, int hour, int minute, int second)
{
    std::tm fields{};
    fields.tm_year = date.tm_year;
    fields.tm_mon = date.tm_mon;
    fields.tm_mday = date.tm_mday;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // A negative value leaves it to the library whether daylight saving holds at the wanted hour,
    // which may differ from the hour the date was taken from.
    fields.tm_isdst = -1;
    return PlatformMkTime(&fields);
}

// Play, Stop, Pause, Fast, Slow, NextF, and Snapshot with the slider, for each row.
constexpr std::uint8_t kButtonRows[5][7] = {
    {0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}, {1, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 1, 1},
};

}  // namespace

BEGIN_MESSAGE_MAP(CSliceAnalyseDlg, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_SLIDER_MOVED, &CSliceAnalyseDlg::OnSliderMoved)
ON_COMMAND(IDC_SLICE_START, &CSliceAnalyseDlg::OnStartAnalyse)
ON_COMMAND(IDC_SLICE_SNAPSHOT, &CSliceAnalyseDlg::OnSnapshot)
ON_COMMAND(IDC_SLICE_PAUSE, &CSliceAnalyseDlg::OnPause)
ON_COMMAND(IDC_SLICE_PLAY, &CSliceAnalyseDlg::OnPlay)
ON_COMMAND(IDC_SLICE_FAST, &CSliceAnalyseDlg::OnFast)
ON_COMMAND(IDC_SLICE_SLOW, &CSliceAnalyseDlg::OnSlow)
ON_COMMAND(IDC_SLICE_NEXT_FRAME, &CSliceAnalyseDlg::OnNextFrame)
ON_COMMAND(IDC_SLICE_STOP, &CSliceAnalyseDlg::OnStop)
ON_COMMAND(IDC_SLICE_EXIT, &CSliceAnalyseDlg::OnExit)
ON_COMMAND(IDC_SLICE_MUTE, &CSliceAnalyseDlg::OnMute)
ON_COMMAND(IDC_SLICE_LEFT, &CSliceAnalyseDlg::OnLeft)
ON_COMMAND(IDC_SLICE_RIGHT, &CSliceAnalyseDlg::OnRight)
END_MESSAGE_MAP()

CSliceAnalyseDlg::CSliceAnalyseDlg(IPlaybackHost& host)
    : host(host), skin([&host](const wchar_t* key) { return host.TranslateText(key); })
{
    // Stands for no searched day until a reply with records brings one.
    state.searchDay = -1;
}

CSliceAnalyseDlg::~CSliceAnalyseDlg()
{
    // The window goes while the skin's controls still exist; members are destroyed before the base
    // class's destructor runs. The brush goes after the window that paints with it.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    if (listBrush != nullptr)
        DeleteObject(listBrush);
}

BOOL CSliceAnalyseDlg::Create(CWnd* parent)
{
    // The resources come first, since Create looks up the dialog by its id.
    RegisterSliceAnalyseResources();
    return CDialog::Create(IDD_SLICE_ANALYSE, parent);
}

RECT CSliceAnalyseDlg::SlotRect(int slot)
{
    // Slots are 115 by 86 pixels and begin 117 apart, which leaves two pixels between neighbours
    // for the selection frame. Slot 2 spans x from 280 to 395.
    return RECT{46 + 117 * slot, 600, 161 + 117 * slot, 686};
}

int CSliceAnalyseDlg::SliceWindowHandle(int slice) const
{
    return slice >= 0 && slice < kSliceWindows ? skin.sliceWindows[static_cast<std::size_t>(slice)].WindowId() : 0;
}

int CSliceAnalyseDlg::SliceWindowId(int slice) const
{
    return SliceWindowHandle(slice);
}

int CSliceAnalyseDlg::ZoomWindowId(int zoom) const
{
    return zoom >= 0 && zoom < kSliceZoomWindows ? skin.zoomWindows[static_cast<std::size_t>(zoom)].WindowId() : 0;
}

BOOL CSliceAnalyseDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    timePicker.Attach(GetDlgItem(IDC_SLICE_TIME)->GetSafeHwnd());
    skin.LoadSkin(this, L"\\Interface\\SliceAnalyse.ini", L"\\Interface", host.ProgramFolder(), 0);
    skin.SetMaskRegionWhenShown(*this, RGB(255, 0, 255));
    listBrush = CreateSolidBrush(kListBackColour);

    const std::wstring minutes = T(L"Min");
    for (CSkinCbx* combo : {&skin.beforeCombo, &skin.afterCombo, &skin.intervalCombo}) {
        // A combo that the skin did not make is passed over; the rest of the window still works
        // without it.
        if (combo->GetSafeHwnd() == nullptr)
            continue;
        for (int value : kMinuteChoices)
            combo->AddString((std::to_wstring(value) + minutes).c_str());
        combo->SetCurSel(0);
    }
    timePicker.SetWindowPos(nullptr, 652, 566, 76, 21, SWP_NOZORDER | SWP_NOACTIVATE);
    timePicker.SetFormat(L"HH:mm:ss");
    skin.playWindow.AttachVideo();
    for (CSliceVideoStatic& zoom : skin.zoomWindows)
        zoom.AttachVideo();
    for (int i = 0; i < kSliceWindows; ++i) {
        CSliceVideoStatic& slice = skin.sliceWindows[static_cast<std::size_t>(i)];
        if (i < kVisibleSlices) {
            const RECT slot = SlotRect(i);
            slice.SetWindowPos(nullptr, slot.left, slot.top, slot.right - slot.left, slot.bottom - slot.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            slice.ShowWindow(SW_HIDE);
        }
        // Hidden windows are attached too, because paging later only moves and shows them.
        slice.AttachVideo();
    }
    UpdateButtons(0);
    return TRUE;
}

BOOL CSliceAnalyseDlg::PreTranslateMessage(MSG* msg)
{
    // Enter and Escape are swallowed before the dialog sees them; otherwise they would act as its
    // default and cancel commands, and Escape would leave the window.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CSliceAnalyseDlg::ShowTip(int colour, const std::wstring& text)
{
    // Remembered so that CloseAnalysis asks the host to stop tips only when this window has shown
    // one.
    tipsStarted = 1;
    host.ShowPageTip(this, colour, text);
}

void CSliceAnalyseDlg::ShowNumberedTip(int number)
{
    ShowTip(0, host.TipText(number));
}

void CSliceAnalyseDlg::SetPickerTime(std::int64_t time)
{
    std::tm local{};
    if (timePicker.GetSafeHwnd() == nullptr || !PlatformLocalTime(static_cast<std::time_t>(time), &local))
        return;
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(local.tm_year + 1900);
    st.wMonth = static_cast<WORD>(local.tm_mon + 1);
    st.wDay = static_cast<WORD>(local.tm_mday);
    st.wHour = static_cast<WORD>(local.tm_hour);
    st.wMinute = static_cast<WORD>(local.tm_min);
    st.wSecond = static_cast<WORD>(local.tm_sec);
    timePicker.SetTime(&st);
}

// Joins the day the window was opened for with the clock time in the picker; the picker's own date
// is ignored. Opened for 14 May with 23:50:00 in the picker, it gives 14 May 23:50:00. Without a
// valid picker time the opened time itself is the centre.
std::int64_t CSliceAnalyseDlg::PickerCentre()
{
    std::tm date{};
    if (!PlatformLocalTime(static_cast<std::time_t>(openedTime), &date))
        return openedTime;
    SYSTEMTIME st{};
    if (timePicker.GetSafeHwnd() == nullptr || timePicker.GetTime(&st) != GDT_VALID)
        return LocalAt(date, date.tm_hour, date.tm_min, date.tm_sec);
    return LocalAt(date, st.wHour, st.wMinute, st.wSecond);
}

void CSliceAnalyseDlg::ClearLabelsFrom(int slot)
{
    // A negative slot starts at 0, and one past the last label clears nothing, so callers may pass
    // the plain difference of slice and first visible slice.
    for (int k = std::max(slot, 0); k < kSliceLabels; ++k) {
        skin.timeLabels[static_cast<std::size_t>(k)].SetText(L"");
        skin.numberLabels[static_cast<std::size_t>(k)].SetText(L"");
    }
}

void CSliceAnalyseDlg::SetSliceLabels(int slot, int slice)
{
    if (slot < 0 || slot >= kSliceLabels)
        return;
    CStaticEx& time = skin.timeLabels[static_cast<std::size_t>(slot)];
    CStaticEx& number = skin.numberLabels[static_cast<std::size_t>(slot)];
    // A begin of 0 marks a place that holds no slice; both of its labels are then emptied.
    const bool shown = slice >= 0 && slice < kMaxSlices && slices[static_cast<std::size_t>(slice)].begin > 0;
    time.SetText(shown ? SliceTimeLabel(slices[static_cast<std::size_t>(slice)].begin).c_str() : L"");
    number.SetText(shown ? SliceNumberLabel(slice + 1, count).c_str() : L"");
}

// Drops what an earlier opening left, from the slices and selection to speed and sound, before it
// searches. The device, channel and time have to be stored before SearchDayRecords, which builds
// its request from them.
void CSliceAnalyseDlg::OpenForChannel(const char* device, int channelNumber, std::int64_t dateTime)
{
    LogicCommand end = MakeLogicCommand(LOGIC_CMD_END_SLICES);
    host.PostLogicCommand(end);
    for (int i = 0; i < kSliceWindows; ++i) {
        CSliceVideoStatic& slice = skin.sliceWindows[static_cast<std::size_t>(i)];
        if (slice.GetSafeHwnd() == nullptr)
            continue;
        if (i < kVisibleSlices) {
            const RECT slot = SlotRect(i);
            slice.SetWindowPos(nullptr, slot.left, slot.top, slot.right - slot.left, slot.bottom - slot.top,
                               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        } else {
            slice.ShowWindow(SW_HIDE);
        }
    }
    ClearLabelsFrom(0);
    std::memset(deviceId, 0, sizeof deviceId);
    // At most all but one byte is copied into the zeroed array, so the id stays terminated even
    // when it is cut.
    std::memcpy(deviceId, device, strnlen(device, sizeof deviceId - 1));
    channel = channelNumber;
    openedTime = dateTime;
    open = 1;
    searchFinished = 0;
    analysisIndex = -1;
    count = 0;
    slices.fill({});
    selected = -1;
    playedSlice = -1;
    analysing = 0;
    searchRequestId = 0;
    SetPickerTime(dateTime);
    firstVisible = 0;
    savedSpeed = kSpeedNormal;
    if (skin.playSlider.GetSafeHwnd() != nullptr && ::GetCapture() != skin.playSlider.GetSafeHwnd())
        skin.playSlider.SetPos(0);
    mute = 0;
    skin.muteButton.checked = 0;
    if (skin.muteButton.GetSafeHwnd() != nullptr)
        skin.muteButton.Invalidate(FALSE);
    UpdateButtons(0);
    SearchDayRecords();
    ShowWindow(SW_SHOW);
    Invalidate(FALSE);
}

void CSliceAnalyseDlg::SearchDayRecords()
{
    state.ClearForSearch();
    state.searchDay = -1;
    std::tm date{};
    if (!PlatformLocalTime(static_cast<std::time_t>(openedTime), &date)) {
        // A time without a local day cannot be searched. The search counts as finished, so that
        // the start button does not go on waiting for a reply.
        searchFinished = 1;
        return;
    }
    RecordSearchRequest request;
    request.days = DaysSince2000(openedTime);
    // The span runs from 23:30:00 of the day before to 00:29:59 of the day after.
    request.begin = LocalAt(date, 0, 0, 0) - kDaySpanMargin;
    request.end = LocalAt(date, 23, 59, 59) + kDaySpanMargin;
    request.requester = kRequesterSlice;
    // Both callbacks are optional; without them the search asks for device records of type 1.
    request.source = recordSource ? recordSource() : kSourceDevice;
    request.recordType = recordType ? recordType() : 1;
    request.channel = channel;
    request.deviceId = deviceId;
    // The id is kept because replies are matched against it: a new search thereby turns away
    // results of the one before.
    searchRequestId = NextRequestId();
    request.requestId = searchRequestId;
    host.PostLogicCommand(BuildRecordSearch(request));
    searchFinished = 0;
}

void CSliceAnalyseDlg::OnSearchRecordsReply(LogicCommand& record)
{
    // Only this window's own replies touch its search: another page's search ending says
    // nothing about this one.
    if (RecordSearchRequester(record) != kRequesterSlice)
        return;
    // Taken before the check for an open window, so that the item array is released even when the
    // reply arrives after closing.
    const RecordSearchReply reply = TakeRecordSearchReply(record);
    if (!open)
        return;
    if (reply.result != 0) {
        searchFinished = 1;
        const std::wstring text = host.ResultTipText(LOGIC_CMD_QUERY_RECORDS, reply.result);
        if (!text.empty())
            ShowTip(255, text);
        return;
    }
    if (reply.requestId != searchRequestId)
        return;
    // Records may come in several replies. Each one with a count above 0 adds to the list, and the
    // first without records ends the search.
    if (reply.count > 0) {
        AddSearchResults(
            state, reply.items, reply.channel, reply.deviceId, reply.begin, [] { return NextRequestId(); },
            SliceTypeCode);
        state.searchDay = reply.days;
        return;
    }
    searchFinished = 1;
    ShowNumberedTip(state.recordFiles.empty() ? 8 : 26);
}

// Row 0 disables all playback controls, rows 1 and 3 leave only play, row 2 enables everything,
// and row 4 leaves play, stop, next frame, snapshot and slider. The button's caption follows
// analysing, so callers change that flag before they call this.
void CSliceAnalyseDlg::UpdateButtons(int row)
{
    row = std::clamp(row, 0, 4);
    buttonRow = row;
    const std::uint8_t* flags = kButtonRows[row];
    // The order has to match the columns of kButtonRows.
    CWnd* controls[] = {&skin.playButton, &skin.stopButton,  &skin.pauseButton,   &skin.fastButton,
                        &skin.slowButton, &skin.frameButton, &skin.snapshotButton};
    for (std::size_t i = 0; i < std::size(controls); ++i)
        if (controls[i]->GetSafeHwnd() != nullptr)
            controls[i]->EnableWindow(flags[i]);
    if (skin.playSlider.GetSafeHwnd() != nullptr)
        skin.playSlider.EnableWindow(flags[6]);
    skin.analyseButton.SetCaption(T(analysing ? L"Stop" : L"Slice").c_str());
    if (skin.analyseButton.GetSafeHwnd() != nullptr)
        skin.analyseButton.Invalidate(FALSE);
}

// Window i belongs to slice i for good; paging moves the windows, not the pictures. With
// firstVisible 3, slice 3 sits in slot 0 and slice 5 in slot 2, and windows outside the range are
// hidden. The band is repainted because the selection frame lies outside the child windows.
void CSliceAnalyseDlg::LayoutSliceWindows()
{
    for (int i = 0; i < kSliceWindows; ++i) {
        CSliceVideoStatic& slice = skin.sliceWindows[static_cast<std::size_t>(i)];
        if (slice.GetSafeHwnd() == nullptr)
            continue;
        if (i >= firstVisible && i < firstVisible + kVisibleSlices) {
            const RECT slot = SlotRect(i - firstVisible);
            slice.SetWindowPos(nullptr, slot.left, slot.top, slot.right - slot.left, slot.bottom - slot.top,
                               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
            SetSliceLabels(i - firstVisible, i);
        } else {
            slice.ShowWindow(SW_HIDE);
        }
    }
    if (GetSafeHwnd() != nullptr)
        InvalidateRect(&kSliceBand, FALSE);
}

void CSliceAnalyseDlg::OnLeft()
{
    if (firstVisible > 0) {
        --firstVisible;
        LayoutSliceWindows();
    }
}

void CSliceAnalyseDlg::OnRight()
{
    // Stops when the last slice has reached the last slot; with no more slices than slots it does
    // not page at all.
    if (firstVisible + kVisibleSlices < count) {
        ++firstVisible;
        LayoutSliceWindows();
    }
}

// Keeps the slices before index: 5 leaves slices 0 to 4. The labels are cleared from the slot
// where the first lost slice would stand.
void CSliceAnalyseDlg::EndAnalysisAt(int index)
{
    count = std::clamp(index, 0, kMaxSlices);
    analysing = 0;
    ClearLabelsFrom(count - firstVisible);
}

// One button starts and stops the analysis. A start clears the old slices, cuts the new span and
// opens only the first slice; OnSliceOpenReply then opens the others one after another, since they
// share a single playback state.
void CSliceAnalyseDlg::OnStartAnalyse()
{
    if (!searchFinished) {
        ShowNumberedTip(25);
        return;
    }
    if (analysing) {
        StopPlayback(SliceWindowHandle(analysisIndex), state.currentFileId);
        // This makes count equal to analysisIndex, by which OnSliceOpenReply recognises a slice
        // that arrives after the stop.
        EndAnalysisAt(analysisIndex);
        UpdateButtons(0);
        return;
    }
    if (state.playState == kPlayPlaying || state.playState == kPlayPaused) {
        if (MessageBoxW(GetSafeHwnd(), T(L"Do you want to stop this playback?").c_str(), T(L"System Prompt").c_str(),
                        MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        NormalSpeed();
        StopLargeWindow();
    }
    if (count > 0)
        host.PostLogicCommand(MakeLogicCommand(LOGIC_CMD_END_SLICES));
    count = 0;
    slices.fill({});
    firstVisible = 0;
    InvalidateRect(&kSliceBand, FALSE);
    for (CSliceVideoStatic& zoom : skin.zoomWindows)
        zoom.Invalidate(FALSE);
    selected = -1;
    LayoutSliceWindows();

    // Reads the number back out of a row's text, such as "10" followed by the translated word for
    // minutes, so the rows must go on beginning with their number.
    auto minutesOf = [](CSkinCbx& combo) {
        CString text;
        const int row = combo.GetSafeHwnd() != nullptr ? combo.GetCurSel() : -1;
        if (row >= 0)
            combo.GetLBText(row, text);
        return LeadingMinutes(text.GetString());
    };
    const int before = minutesOf(skin.beforeCombo);
    const int after = minutesOf(skin.afterCombo);
    const int interval = minutesOf(skin.intervalCombo);
    int planned = 0;
    if (const int tip = CheckSliceCount(before, after, interval, planned); tip != 0) {
        ShowNumberedTip(tip);
        UpdateButtons(0);
        return;
    }
    const std::int64_t centre = PickerCentre();
    // With centre 12:00:00, before 5, after 10 and interval 5, the span is 11:55:00 to 12:10:00 in
    // steps of 300 seconds.
    count = CutSlices(state, centre - before * 60LL, centre + after * 60LL, interval * 60LL, slices);
    if (count == 0) {
        ShowNumberedTip(22);
        UpdateButtons(0);
        return;
    }
    for (int i = 0; i < std::min(count, kVisibleSlices); ++i)
        SetSliceLabels(i, i);
    analysisIndex = 0;
    std::int64_t at = slices[0].begin;
    tagWindowRecordFile entry;
    if (FindFileAtOrAfter(at, state, entry, true) != 1) {
        ShowNumberedTip(9);
        return;
    }
    // Analysing is set only once the play command is on its way; if the slice cannot be opened,
    // the button keeps its start caption.
    if (OpenSlice(0, entry.fileId, slices[0].begin) == 1) {
        analysing = 1;
        UpdateButtons(0);
    }
}

// Posts the playback of one record into the slice's own window. Returns 1 once the command is
// posted and -1, with nothing changed, when the slice lies outside the cut ones or its file is not
// found.
int CSliceAnalyseDlg::OpenSlice(int slice, int fileId, std::int64_t time)
{
    if (slice < 0 || slice >= count)
        return -1;
    tagWindowRecordFile entry;
    if (FindPlayStart(fileId, entry) != 1)
        return -1;
    state.playState = kPlayPlaying;
    const int requestId = NextRequestId();
    PostPlay(requestId, entry, SliceWindowHandle(slice), slices[static_cast<std::size_t>(slice)].begin, true);
    // StopPlayback puts this id into its command, so it has to follow the record that was actually
    // opened.
    state.currentFileId = entry.fileId;
    state.playRequestId = requestId;
    // A seek is kept only for a time inside the record. In a record from 10:00 to 10:30, a slice
    // at 10:05 seeks there, while one at 09:58 sets no seek.
    if (time > 0 && time >= RecordBegin(entry.recordFile) && time <= RecordEnd(entry.recordFile))
        state.pendingSeekTime = time;
    return 1;
}

// Carries the analysis from slice to slice: it stops the playback that has answered, then opens
// the next slice. With three slices, replies raise analysisIndex from 0 to 3, and the third ends
// the analysis and enables play.
void CSliceAnalyseDlg::OnSliceOpenReply(const LogicCommand& record)
{
    if (!open)
        return;
    const int window = static_cast<int>(record.wide32);
    // Stopped before the next slice is opened, because StopPlayback works on the one shared state,
    // which OpenSlice overwrites.
    StopPlayback(window, state.currentFileId);
    if (record.value != 0) {
        analysing = 0;
        UpdateButtons(0);
        ShowNumberedTip(31);
        return;
    }
    // Only the window whose slice is awaited may move the index on.
    if (analysisIndex < 0 || window != SliceWindowHandle(analysisIndex))
        return;
    if (!analysing) {
        // The operator stopped the analysis while this slice was being placed.
        if (analysisIndex >= count) {
            LogicCommand end = MakeLogicCommand(LOGIC_CMD_END_SLICES);
            // Names one window, so that only the late slice is ended; the command without a window
            // is the one used for a restart or a close.
            end.wide32 = window;
            host.PostLogicCommand(end);
        }
        return;
    }
    ++analysisIndex;
    if (analysisIndex < count) {
        std::int64_t at = slices[static_cast<std::size_t>(analysisIndex)].begin;
        tagWindowRecordFile entry;
        if (FindFileAtOrAfter(at, state, entry, true) == 1) {
            OpenSlice(analysisIndex, entry.fileId, slices[static_cast<std::size_t>(analysisIndex)].begin);
        } else {
            analysing = 0;
            ShowNumberedTip(12);
        }
        return;
    }
    analysing = 0;
    UpdateButtons(1);
    ShowNumberedTip(30);
}

// A slice begun at its record's last second has no picture there: the slice is opened again with
// the record that holds the next second.
void CSliceAnalyseDlg::OnSliceWindowEnd(int window, int fileId)
{
    if (!analysing || analysisIndex < 0 || analysisIndex >= count || window != SliceWindowHandle(analysisIndex))
        return;
    // The notice is matched on the low 16 bits of the file id: an entry with id 0x00020005 answers
    // to 5. If none matches, the file now playing is taken.
    int current = state.currentFileId;
    for (const tagWindowRecordFile& entry : state.recordFiles)
        if ((entry.fileId & 0xFFFF) == fileId)
            current = entry.fileId;
    StopPlayback(window, current);
    const std::int64_t begin = slices[static_cast<std::size_t>(analysisIndex)].begin;
    tagWindowRecordFile ended;
    tagWindowRecordFile next;
    // For a record that ends at 10:00:00 and a slice that begins then, the record holding 10:00:01
    // is opened. In all other cases the analysis ends here and keeps the slices before this one.
    if (FindWindowRecordFile(state, current, ended) == 1 && RecordEnd(ended.recordFile) == begin &&
        state.FindFileAt(begin + 1, next, true) == 1 && OpenSlice(analysisIndex, next.fileId, begin) == 1)
        return;
    EndAnalysisAt(analysisIndex);
    UpdateButtons(count > 0 ? 1 : 0);
    ShowNumberedTip(33);
}

void CSliceAnalyseDlg::OnSlicePictureReply(const LogicCommand& record)
{
    if (!open || record.value < 0 || record.wide32 == 0)
        return;
    // Widened through unsigned types, so that a handle with its top bit set is not sign-extended.
    // The window may be gone by the time the reply arrives, hence the check that follows.
    HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(record.wide32)));
    if (::IsWindow(window))
        ::InvalidateRect(window, nullptr, TRUE);
}

// Gives 1 to 20 for the slice windows, 21 for the large one and 0 when nothing matches.
int CSliceAnalyseDlg::FindPlayHandle(int windowHandle) const
{
    if (windowHandle == 0)
        return 0;
    if (windowHandle == skin.playWindow.WindowId())
        return 21;
    for (int i = 0; i < kSliceWindows; ++i)
        if (windowHandle == SliceWindowHandle(i))
            return i + 1;
    return 0;
}

// Returns 1 when a stop was posted and -1 when nothing is playing or the file is not in the list.
// The file is looked up in the state's records, so callers must not clear them first.
int CSliceAnalyseDlg::StopPlayback(int windowHandle, int fileId)
{
    if (state.playState != kPlayPlaying && state.playState != kPlayPaused)
        return -1;
    tagWindowRecordFile entry;
    if (FindWindowRecordFile(state, fileId, entry) != 1) {
        ShowNumberedTip(10);
        return -1;
    }
    // Set before the command is posted; a second call then finds nothing to stop and posts
    // nothing.
    state.playState = kPlayStopped;
    LogicCommand stop = MakeLogicCommand(LOGIC_CMD_STOP_PLAYBACK);
    stop.kind = state.currentFileId;
    stop.value = windowHandle;
    host.PostLogicCommand(stop);
    state.soundOn = 0;
    // At 0 the paint code draws no volume bar; the repaint below removes the old one.
    volume = 0;
    if (host.IsSoundOpen(state.deviceId, state.channel, 3)) {
        if (ICorvex* corvex = host.Corvex())
            corvex->CloseSound();
        host.CloseSound(state.deviceId, state.channel, 3);
    }
    RepaintVolume();
    return 1;
}

void CSliceAnalyseDlg::NormalSpeed()
{
    if (ICorvex* corvex = host.Corvex())
        corvex->PlaybackResume(skin.playWindow.WindowId());
    // The step is reset even when there is no library object to resume the playback.
    state.speedStep = kSpeedNormal;
}

void CSliceAnalyseDlg::ShowZoom(int slice, int zoom, bool show)
{
    // Slices outside the analysed ones are passed over, so a triple may hold entries such as -1 at
    // either end of the row.
    if (slice < 0 || slice >= count || zoom < 0 || zoom >= kSliceZoomWindows)
        return;
    LogicCommand record = MakeLogicCommand(show ? LOGIC_CMD_SHOW_SLICE_ZOOM : LOGIC_CMD_HIDE_SLICE_ZOOM);
    record.value = SliceWindowHandle(slice);
    record.wide32 = ZoomWindowId(zoom);
    host.PostLogicCommand(record);
}

void CSliceAnalyseDlg::ShowZoomTriple(const std::array<int, 3>& triple, bool show)
{
    // The place in the triple chooses the zoom window, so hiding needs the same triple that
    // showing used.
    for (int z = 0; z < kSliceZoomWindows; ++z)
        ShowZoom(triple[static_cast<std::size_t>(z)], z, show);
}

int CSliceAnalyseDlg::SlotAt(CPoint point) const
{
    for (int k = 0; k < kVisibleSlices; ++k) {
        const RECT slot = SlotRect(k);
        // Right and bottom edges are outside: x 160 is in slot 0, 161 and 162 fall between the
        // slots and give -1, and 163 begins slot 1.
        if (point.x >= slot.left && point.x < slot.right && point.y >= slot.top && point.y < slot.bottom)
            return k;
    }
    return -1;
}

void CSliceAnalyseDlg::RepaintSlot(int slice)
{
    const int slot = slice - firstVisible;
    if (slot < 0 || slot >= kVisibleSlices || GetSafeHwnd() == nullptr)
        return;
    RECT frame = SlotRect(slot);
    // The selection frame is drawn one pixel outside the slot, so the repainted area has to
    // include it.
    InflateRect(&frame, 1, 1);
    InvalidateRect(&frame, FALSE);
}

void CSliceAnalyseDlg::OnLButtonUp(UINT flags, CPoint point)
{
    CDialog::OnLButtonUp(flags, point);
    const int slot = SlotAt(point);
    if (slot < 0)
        return;
    const int slice = slot + firstVisible;
    // Selection rests while slices are being placed. A slot beyond the last slice may still be
    // chosen; it gets the frame but no zoom pictures and leaves the playback buttons disabled.
    if (slice >= kMaxSlices || analysing || slice == selected)
        return;
    if (!pressedFrame.IsRectEmpty())
        InvalidateRect(&pressedFrame, FALSE);
    RepaintSlot(selected);
    // Hidden while selected still names the old slice; its triple could not be worked out after
    // the change.
    if (selected >= 0 && selected < count)
        ShowZoomTriple(ZoomSlicesForClick(selected), false);
    selected = slice;
    RepaintSlot(selected);
    if (slice < count)
        ShowZoomTriple(ZoomSlicesForClick(slice), true);
    if (state.playState == kPlayStopped)
        UpdateButtons(slice < count ? 1 : 0);
    if (slices[static_cast<std::size_t>(slice)].begin != 0)
        SetPickerTime(slices[static_cast<std::size_t>(slice)].begin);
}

// Selects a slice from code instead of a click: it uses the playback triple for the zoom windows
// and pages until the slice is visible. An index outside the slices, such as -1, removes the
// selection.
void CSliceAnalyseDlg::SelectSlice(int slice)
{
    if (selected >= 0 && selected < count)
        ShowZoomTriple(ZoomSlicesForPlayback(selected), false);
    // Comes before any paging, because RepaintSlot finds the old frame through firstVisible.
    RepaintSlot(selected);
    selected = slice;
    if (slice >= 0 && slice < kMaxSlices) {
        const int first = FirstVisibleShowing(slice, firstVisible);
        if (first != firstVisible) {
            firstVisible = first;
            LayoutSliceWindows();
        }
    }
    RepaintSlot(selected);
    if (slice >= 0 && slice < count)
        ShowZoomTriple(ZoomSlicesForPlayback(slice), true);
    if (state.playState == kPlayStopped)
        UpdateButtons(slice >= 0 && slice < count ? 1 : 0);
    // A place without a slice has begin 0 and leaves the picker as it is.
    if (slice >= 0 && slice < kMaxSlices && slices[static_cast<std::size_t>(slice)].begin != 0)
        SetPickerTime(slices[static_cast<std::size_t>(slice)].begin);
}

// Returns 0 when the operator chooses to let a running analysis go on, and 1 once the window is
// closed; OnExit shows the playback page only for 1.
int CSliceAnalyseDlg::CloseAnalysis()
{
    if (analysing && MessageBoxW(GetSafeHwnd(), T(L"Now is analysing slice, do you want to stop it?").c_str(),
                                 T(L"System Prompt").c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    // During an analysis the playback runs in a slice window, otherwise in the large one. This has
    // to come before analysing is cleared and before the records are dropped, since both are
    // needed to stop it.
    StopPlayback(analysing ? SliceWindowHandle(analysisIndex) : skin.playWindow.WindowId(), state.currentFileId);
    analysing = 0;
    // Replies that arrive later find the window closed and change nothing in it.
    open = 0;
    state.ClearForSearch();
    state.playState = kPlayIdle;
    state.currentFileId = 0;
    state.speedStep = kSpeedNormal;
    state.searchDay = -1;
    playedSlice = -1;
    host.PostLogicCommand(MakeLogicCommand(LOGIC_CMD_END_SLICES));
    if (tipsStarted)
        host.StopPageTips(this);
    tipsStarted = 0;
    if (sliceClosed)
        sliceClosed();
    ShowWindow(SW_HIDE);
    return 1;
}

void CSliceAnalyseDlg::OnExit()
{
    if (CloseAnalysis() == 1 && showPlaybackPage)
        showPlaybackPage();
}

BOOL CSliceAnalyseDlg::OnEraseBkgnd(CDC*)
{
    // OnPaint draws the background itself; erasing it first would only add flicker.
    return TRUE;
}

void CSliceAnalyseDlg::RepaintVolume()
{
    if (GetSafeHwnd() != nullptr)
        InvalidateRect(&kVolumeRect, FALSE);
}

void CSliceAnalyseDlg::OnPaint()
{
    CPaintDC dc(this);
    skin.DrawBackground(&dc);
    if (volume > 0) {
        const RECT& bar = kVolumeRect;
        // The volume is a width in pixels, drawn as blocks 5 wide that begin 6 apart. A volume of
        // 14 gives blocks at offsets 0, 6 and 12, as far as the bar reaches.
        const int reach = bar.left + volume;
        int lastRight = bar.left;
        for (int x = bar.left; x <= reach && x < bar.right; x += 6) {
            const RECT block{x, bar.top, std::min<int>(x + 5, bar.right), bar.bottom};
            dc.FillSolidRect(&block, kVolumeColour);
            lastRight = block.right;
        }
        if (reach > lastRight) {
            const RECT rest{lastRight, bar.top, std::min<int>(reach, bar.right), bar.bottom};
            dc.FillSolidRect(&rest, kVolumeColour);
        }
    }
    // The selected slice may have been paged out of view; its frame is then not drawn, though the
    // selection stays.
    if (selected >= firstVisible && selected < firstVisible + kVisibleSlices) {
        RECT frame = SlotRect(selected - firstVisible);
        InflateRect(&frame, 1, 1);
        CBrush brush(kSelectionColour);
        dc.FrameRect(&frame, &brush);
    }
}

HBRUSH CSliceAnalyseDlg::OnCtlColor(CDC* dc, CWnd* window, UINT kind)
{
    // Colours the lists of the combos. The same brush is returned for each request and stays owned
    // by the dialog, whose destructor deletes it.
    if (kind == CTLCOLOR_LISTBOX && listBrush != nullptr) {
        dc->SetBkColor(kListBackColour);
        dc->SetTextColor(RGB(255, 255, 255));
        return listBrush;
    }
    return CDialog::OnCtlColor(dc, window, kind);
}
