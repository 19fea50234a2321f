/*
 * Fills a list with a six-row block per device, five devices to a page, and keeps its alarm icons,
 * stream rates and quality words current. RebuildDeviceList walks the organization cache, and
 * AddDeviceBlock writes each block and notes in pageRows which row and number every device,
 * channel and alarm input took. The event and refresh methods find their cells through those
 * entries, so a device that is not on the page changes nothing. openVideoRows holds copies of the
 * entries whose video is open, and the one-second timer reads rates for just these. Entries carry
 * row numbers, so both vectors have to be renewed whenever the list is refilled.
 */
#include "devices/DeviceState.h"

#include <algorithm>
#include <cstring>

#include "devices/DeviceTreeServices.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/OrganizationCache.h"
#include "devices/OrganizationTreeFill.h"
#include "res/IconFiles.h"
#include "win/Controls.h"
#include "win/Resources.h"
#include "win/Utf.h"
#include "skin/SkinServices.h"

namespace {

constexpr int kDevicesPerPage = 5;
// The rows of a block by offset: 0 external alarm, 1 stream rate, 2 motion, 3 cover, 4 video loss,
// 5 connection kind and quality. AddDeviceBlock, kAlarmKinds and ShowStreamQuality all rely on
// this order.
constexpr int kBlockRows = 6;
constexpr int kChannelColumns = 32;
// Columns 0 and 1 hold the device and the row label, so channel 0 stands in column 2 and channel
// 31 in column 33.
constexpr int kFirstChannelColumn = 2;
constexpr UINT_PTR kRateTimer = 1;
constexpr UINT_PTR kRefreshTimer = 2;

// The position in this array is the image index used by the cells, so the order must agree with
// kAlarmKinds and the STATE_ICON values.
constexpr UINT kIconIds[] = {1005, 1019, 150, 157, 162, 163, 164, 149, 160, 161, 145, 147, 148, 146, 1006, 1028};

// Row offset in a block and the red, green and grey icons of each alarm kind 1..4.
struct AlarmKindCells {
    int rowOffset;
    int alarm;
    int armed;
    int disarmed;
};
// Indexed by alarm kind; entry 0 is a filler that the range checks keep out of use. Kind 3 in a
// block starting at row 12 goes to row 14, with image 6 for an alarm, 12 when armed and 7 when
// disarmed.
constexpr AlarmKindCells kAlarmKinds[5] = {
    {0, 0, 0, 0}, {4, 2, 10, 3}, {0, 4, 11, 5}, {2, 6, 12, 7}, {3, 8, 13, 9},
};

// The 423 record: device id, connection kind, a quality level per channel.
constexpr std::size_t kQualityKindOffset = 224;
constexpr std::size_t kQualityLevelsOffset = 228;
constexpr int kQualityChannels = 64;
// 228 + 4 * 64 = 484 bytes; ShowStreamQuality drops a record shorter than this.
constexpr std::size_t kQualityRecordSize = kQualityLevelsOffset + 4 * kQualityChannels;
constexpr const wchar_t* kQualityWords[] = {nullptr, L"very poor", L"poor", L"ord", L"good", L"very good"};

bool SameId(const char* a, const char* b)
{
    // Ids are fixed 32-byte fields, so the comparison stops there even when no terminator is
    // found.
    return std::strncmp(a, b, 32) == 0;
}

bool IsCamera(const CFLDevice* device)
{
    return std::strncmp(device->deviceType, "IPC", sizeof device->deviceType) == 0;
}

bool HasStream(ICorvex* corvex, const char* deviceId, int channel)
{
    LogicStreamInfo* streams = nullptr;
    int count = 0;
    // Without a library the count stays 0, and the answer is that there is no stream.
    if (corvex != nullptr)
        corvex->GetChannelStreams(deviceId, channel, 1, &streams, &count);
    // Only the count matters here, but the array the library handed over still has to be released.
    if (streams != nullptr)
        DeleteMemory(streams);
    return count > 0;
}

// Devices in the list's order: each department's sub-departments first, then its devices.
void CollectDevices(CFLXmlNode* node, std::vector<CFLDevice*>& out)
{
    // GetDepartment and NextDepartment move a cursor kept in the node, so the children are
    // gathered first and that walk is over before the recursion starts. Devices are taken from
    // departments only; those of the node passed in are left to its caller.
    if (int key = node->FirstDepartmentId(); key != -1) {
        std::vector<CFLDepartment*> departments;
        for (CFLDepartment* d = node->GetDepartment(key); d != nullptr && node->IsDepartmentCursorValid();
             d = node->NextDepartment())
            departments.push_back(d);
        for (CFLDepartment* d : departments) {
            CollectDevices(d, out);
            if (int first = d->FirstDeviceId(); first != -1)
                for (CFLDevice* device = d->GetDevice(first); device != nullptr && d->IsDeviceCursorValid();
                     device = d->NextDevice())
                    out.push_back(device);
        }
    }
}

// The device tree's test: a channel shows when its live, playback or other flag is set.
bool Visible(const CFLDevice& device, int number)
{
    return device.rights.IsChannelGranted(RIGHT_BLOCK_LIVE, number) ||
           device.rights.IsChannelGranted(RIGHT_BLOCK_PLAYBACK, number) ||
           device.rights.IsChannelGranted(RIGHT_BLOCK_OTHER, number);
}

}  // namespace

int StreamKbits(int bytesPerSecond)
{
    // Widened before the multiplication, because a rate from 268435456 bytes up would overflow an
    // int when multiplied by 8. The division truncates: 128000 bytes give 1000, while 100 bytes
    // give 0.
    return static_cast<int>(static_cast<long long>(bytesPerSecond) * 8 / 1024);
}

COLORREF StreamRateColour(int kbits)
{
    // Up to 10 is red, 11 to 99 yellow, 100 and more green. A rate of 0 is therefore red, which
    // SetRateCell uses for cells without a stream.
    if (kbits <= 10)
        return RGB(255, 0, 0);
    return kbits < 100 ? RGB(255, 255, 0) : RGB(0, 255, 0);
}

void RegisterDeviceStateIcons()
{
    RegisterIconFiles(ProgramFolderOfModule(), kIconIds);
}

void RegisterDeviceStateTemplate()
{
    DialogTemplate t;
    t.id = IDD_DEVICE_STATE;
    t.caption = L"DeviceState";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 9;
    t.cx = 640;
    t.cy = 420;
    t.items = {
        DialogItemTemplate{WC_LISTVIEW, IDC_DEVICE_STATE_LIST, L"", 4, 4, 632, 386,
                           WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 0},
        DialogItemTemplate{L"Button", IDC_DEVICE_STATE_PREVIOUS, L"<<", 520, 396, 50, 18, WS_TABSTOP, 0},
        DialogItemTemplate{L"Button", IDC_DEVICE_STATE_NEXT, L">>", 580, 396, 50, 18, WS_VISIBLE | WS_TABSTOP, 0},
    };
    RegisterDialogTemplate(t);
}

BEGIN_MESSAGE_MAP(CDeviceState, CDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_WINDOWPOSCHANGED()
ON_COMMAND(IDC_DEVICE_STATE_NEXT, &CDeviceState::OnNextButton)
ON_COMMAND(IDC_DEVICE_STATE_PREVIOUS, &CDeviceState::OnPreviousButton)
END_MESSAGE_MAP()

CDeviceState::CDeviceState() = default;
CDeviceState::~CDeviceState() = default;

BOOL CDeviceState::Create(CWnd* parent, std::function<ICorvex*()> logic)
{
    // Stored before the window is made, since messages already reach this object while
    // CDialog::Create runs. The template also has to be registered by then.
    deviceLogic = std::move(logic);
    RegisterDeviceStateTemplate();
    return CDialog::Create(IDD_DEVICE_STATE, parent);
}

ICorvex* CDeviceState::Corvex() const
{
    // Asked again on each call instead of keeping the pointer, so a library that appears or goes
    // away later is noticed. Callers must expect null.
    return deviceLogic ? deviceLogic() : nullptr;
}

void CDeviceState::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_DEVICE_STATE_LIST, list);
}

BOOL CDeviceState::OnInitDialog()
{
    // The base call runs DoDataExchange, which binds the list control; none of the list calls
    // below would work before it.
    CDialog::OnInitDialog();
    SetWindowText(TranslateSkinText(L"DeviceState").GetString());
    // Wider than laid out: a device's name beside its icon.
    list.InsertColumn(0, TranslateSkinText(L"Devicelist").GetString(), LVCFMT_LEFT, 130);
    list.InsertColumn(1, TranslateSkinText(L"Type").GetString(), LVCFMT_LEFT, 100);
    // Headings count from 1 but channel numbers from 0: column 2 is headed "1" and shows channel
    // 0.
    for (int n = 1; n <= kChannelColumns; ++n)
        list.InsertColumn(n + 1, std::to_wstring(n).c_str(), LVCFMT_CENTER, 40);
    images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    for (UINT id : kIconIds) {
        HICON icon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(id));
        // A missing icon keeps its index, so the later ones stay in place.
        if (icon == nullptr || images.Add(icon) < 0)
            images.SetImageCount(static_cast<UINT>(images.GetImageCount() + 1));
    }
    // Report view draws from the small image list, and LVS_EX_SUBITEMIMAGES is what lets the
    // channel columns show icons as well.
    list.SetImageList(&images, LVSIL_SMALL);
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES | LVS_EX_FULLROWSELECT);
    // Runs from here until the window is destroyed, hidden or not, unlike the rate timer.
    SetTimer(kRefreshTimer, 60000, nullptr);
    return TRUE;
}

void CDeviceState::ShowCentred(const CRect& over)
{
    CRect own;
    GetWindowRect(&own);
    // Half the difference in size is the margin: a 640 wide window over one 1000 wide starts 180
    // from its left edge. SWP_NOSIZE makes the two zeros ignored, and SWP_SHOWWINDOW leads
    // OnWindowPosChanged to start the rate timer.
    SetWindowPos(&CWnd::wndTop, over.left + (over.Width() - own.Width()) / 2,
                 over.top + (over.Height() - own.Height()) / 2, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

void CDeviceState::OnSize(UINT, int cx, int cy)
{
    // WM_SIZE can arrive while the dialog is still being created, before the list is bound.
    if (list.GetSafeHwnd() == nullptr)
        return;
    // The list ends 34 pixels above the bottom edge, which leaves room for the 24 pixel buttons.
    // The lower limit of 0 keeps a very small window from asking for a negative size.
    list.MoveWindow(6, 6, std::max(0, cx - 12), std::max(0, cy - 40));
    if (CWnd* previous = GetDlgItem(IDC_DEVICE_STATE_PREVIOUS))
        previous->MoveWindow(cx - 150, cy - 30, 66, 24);
    if (CWnd* next = GetDlgItem(IDC_DEVICE_STATE_NEXT))
        next->MoveWindow(cx - 78, cy - 30, 66, 24);
}

BOOL CDeviceState::PreTranslateMessage(MSG* msg)
{
    // Swallowed here because dialog handling would turn these keys into IDCANCEL and IDOK, whose
    // default handlers end the dialog.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CDeviceState::OnClose()
{
    // Closing only hides, so the rows and open-video entries survive until the window is shown
    // again. Hiding also stops the rate timer through OnWindowPosChanged.
    ShowWindow(SW_HIDE);
}

void CDeviceState::OnDestroy()
{
    KillTimer(kRateTimer);
    KillTimer(kRefreshTimer);
    CDialog::OnDestroy();
}

void CDeviceState::OnWindowPosChanged(WINDOWPOS* pos)
{
    CDialog::OnWindowPosChanged(pos);
    // The rates are read only while someone can see them.
    if (pos->flags & SWP_SHOWWINDOW) {
        SetTimer(kRateTimer, 1000, nullptr);
        // Read at once, so the cells do not show old rates for the first second.
        RefreshRates();
    } else if (pos->flags & SWP_HIDEWINDOW) {
        KillTimer(kRateTimer);
    }
}

void CDeviceState::OnTimer(UINT_PTR id)
{
    if (id == kRateTimer)
        RefreshRates();
    else if (id == kRefreshTimer)
        RefreshOpenDevices();
}

void CDeviceState::RebuildDeviceList()
{
    // A copy is needed: KeepOpenVideoRows clears openVideoRows before it reads the earlier
    // entries, and a reference would leave it nothing to match.
    const std::vector<tagDeviceStateList> openBefore = openVideoRows;
    pageRows.clear();
    nextRow = 0;
    if (list.GetSafeHwnd() != nullptr)
        list.DeleteAllItems();
    // Colours are kept by row and column, not by device, so those of the previous page would
    // otherwise show behind the new rows.
    std::memset(list.colorTable, 0, sizeof list.colorTable);
    COrganizationCache* cache = GetOrgTreeCache();
    if (cache != nullptr && list.GetSafeHwnd() != nullptr) {
        std::vector<CFLDevice*> devices;
        CollectDevices(cache, devices);
        for (CFLDevice* device : devices) {
            // Skipped before counting, so a device without this flag takes no place on any page.
            if (device->rights.flags[0] == 0)
                continue;
            // Page numbers start at 1: page 2 takes the devices counted 5 to 9. The counter runs
            // on past the page and is set back to 0 after the loop for the next rebuild.
            if (deviceCounter >= page * kDevicesPerPage - kDevicesPerPage && deviceCounter < page * kDevicesPerPage)
                AddDeviceBlock(device);
            ++deviceCounter;
        }
    }
    deviceCounter = 0;
    KeepOpenVideoRows(openBefore);
}

void CDeviceState::KeepOpenVideoRows(const std::vector<tagDeviceStateList>& before)
{
    // An open video keeps its rate row only while its device is on the page, at its new rows.
    openVideoRows.clear();
    // For a camera the number is its alarm-input flag, which may differ after a rebuild, so only
    // kind and device id are compared. The new entry is kept, not the old one, because its row is
    // the current one.
    for (const tagDeviceStateList& open : before)
        for (const tagDeviceStateList& entry : pageRows)
            if (entry.kind == open.kind && SameId(entry.deviceId, open.deviceId) &&
                (entry.kind == STATE_ENTRY_CAMERA || entry.number == open.number)) {
                openVideoRows.push_back(entry);
                break;
            }
}

// Writes one block at nextRow and adds its entries to pageRows, the device's own entry first;
// SelectDeviceRow depends on that order. The cache is used unchecked, so the caller must have
// tested it, as RebuildDeviceList does.
void CDeviceState::AddDeviceBlock(CFLDevice* device)
{
    COrganizationCache* cache = GetOrgTreeCache();
    const bool camera = IsCamera(device);
    const int row = nextRow;
    deviceTotal = 0;
    // Only state 0 counts as offline; a negative state gets the online icon here.
    const bool offline = cache->GetDeviceState(device->deviceId) == 0;
    const int image = camera ? (offline ? STATE_ICON_CAMERA_OFFLINE : STATE_ICON_CAMERA)
                             : (offline ? STATE_ICON_RECORDER_OFFLINE : STATE_ICON_RECORDER);
    list.InsertItem(row, Utf8ToWide(FieldText(device->name, sizeof device->name)).c_str(), image);
    list.SetItemText(row, 1, TranslateSkinText(L"OuterAlarm").GetString());
    const wchar_t* labels[] = {L"MaLiuInfo", L"Moving Detect", camera ? L"VideoCover" : L"Video Cover", L"Video Lose",
                               nullptr};
    // Rows are inserted at rising indexes directly below the first. The null label leaves the
    // sixth row blank for ShowStreamQuality.
    for (int i = 0; i < 5; ++i) {
        list.InsertItem(row + 1 + i, L"");
        if (labels[i] != nullptr)
            list.SetItemText(row + 1 + i, 1, TranslateSkinText(labels[i]).GetString());
    }
    tagDeviceStateList entry{camera ? STATE_ENTRY_CAMERA : STATE_ENTRY_RECORDER, row, {}, 0};
    CopyFixedText(entry.deviceId, FieldText(device->deviceId, sizeof device->deviceId));

    if (camera) {
        bool hasInput = false;
        if (int key = device->FirstAlarmId(); key != -1)
            hasInput = device->GetAlarm(key) != nullptr;
        // A camera has a single entry, so its number is free to say whether it has an alarm input;
        // UpdateAlarmIcon and RefreshAlarmIcons read it that way.
        entry.number = hasInput ? 1 : 0;
        pageRows.push_back(entry);
        for (int kind : {1, 4, 3})
            SetAlarmCell(row, kFirstChannelColumn, entry.deviceId, 0, kind);
        if (hasInput && device->rights.IsChannelGranted(RIGHT_BLOCK_ALARM, 0))
            SetAlarmCell(row, kFirstChannelColumn, entry.deviceId, 0, 2);
        SetRateCell(row + 1, kFirstChannelColumn, entry.deviceId, 0, &deviceTotal);
        // A camera has one stream, so its total in column 0 is simply the text of its only rate
        // cell.
        list.SetItemText(row + 1, 0, list.GetItemText(row + 1, kFirstChannelColumn));
        nextRow += kBlockRows;
        return;
    }
    pageRows.push_back(entry);
    std::vector<int> numbers;
    if (int key = device->FirstChannelId(); key != -1)
        for (CFLChannel* c = device->GetChannel(key); c != nullptr && device->IsChannelCursorValid();
             c = device->NextChannel())
            numbers.push_back(c->number);
    // Sorted so that the entries of a block follow the channel numbers, whatever order the device
    // yields them in.
    std::sort(numbers.begin(), numbers.end());
    for (int number : numbers) {
        // Channel numbers index the 32-byte flag blocks and the 32 channel columns.
        if (number < 0 || number >= kChannelColumns || !Visible(*device, number))
            continue;
        const int column = kFirstChannelColumn + number;
        for (int kind : {1, 4, 3})
            SetAlarmCell(row, column, entry.deviceId, number, kind);
        pageRows.push_back({STATE_ENTRY_CHANNEL, row, {}, number});
        // The id is copied from the local entry, not from an element of pageRows, which push_back
        // may have moved.
        CopyFixedText(pageRows.back().deviceId, entry.deviceId);
        SetRateCell(row + 1, column, entry.deviceId, number, &deviceTotal);
    }
    std::vector<int> inputs;
    if (int key = device->FirstAlarmId(); key != -1)
        for (CFLAlarm* a = device->GetAlarm(key); a != nullptr && device->IsAlarmCursorValid(); a = device->NextAlarm())
            inputs.push_back(a->number);
    std::sort(inputs.begin(), inputs.end());
    for (int number : inputs) {
        if (number < 0 || number >= kChannelColumns || !device->rights.IsChannelGranted(RIGHT_BLOCK_ALARM, number))
            continue;
        // Inputs share the columns with channels of the same number but not the cells: kind 2 is
        // drawn on row offset 0, the other kinds on 2 to 4.
        SetAlarmCell(row, kFirstChannelColumn + number, entry.deviceId, number, 2);
        pageRows.push_back({STATE_ENTRY_INPUT, row, {}, number});
        CopyFixedText(pageRows.back().deviceId, entry.deviceId);
    }
    // The bytes are summed first and converted once. Two channels of 100 bytes each show 0 but
    // total 1 here, whereas RefreshRates adds up the rounded cells and gets 0.
    const int kbits = StreamKbits(deviceTotal);
    list.SetItemText(row + 1, 0, kbits != 0 ? std::to_wstring(kbits).c_str() : L"");
    nextRow += kBlockRows;
}

void CDeviceState::SetCellImage(int row, int column, int image)
{
    // The mask names the image alone, so any text in the cell stays.
    list.SetItem(row, column, LVIF_IMAGE, nullptr, image, 0, 0, 0);
}

void CDeviceState::SetAlarmCell(int row, int column, const char* deviceId, int number, int alarmKind)
{
    if (alarmKind < 1 || alarmKind > 4)
        return;
    const AlarmKindCells& cells = kAlarmKinds[alarmKind];
    ICorvex* corvex = Corvex();
    BYTE active = 0;
    BYTE armed = 0;
    if (corvex != nullptr)
        corvex->GetAlarmActive(deviceId, number, alarmKind, &active, 1);
    // An active alarm outranks the armed state, so the second question is put only when there is
    // none. Without a library both stay 0 and the cell gets the disarmed icon.
    if (active == 0 && corvex != nullptr)
        corvex->GetAlarmArmed(deviceId, number, alarmKind, &armed, 1);
    SetCellImage(row + cells.rowOffset, column, active != 0 ? cells.alarm : armed != 0 ? cells.armed : cells.disarmed);
}

void CDeviceState::SetRateColour(int row, int column, int kbits)
{
    list.cellBackground = RGB(255, 255, 255);
    // The table has a fixed size, so a cell outside it gets no colour instead of a write past its
    // end.
    if (row >= 0 && row < CColorListCtrl::kRows && column >= 0 && column < CColorListCtrl::kColumns)
        list.colorTable[row][column] = StreamRateColour(kbits);
}

// Fills one rate cell and adds the raw bytes to the total. Without a stream the cell is emptied
// and red; with a stream whose rate is not known it turns red, keeps its text and adds nothing.
void CDeviceState::SetRateCell(int row, int column, const char* deviceId, int channel, int* total)
{
    ICorvex* corvex = Corvex();
    if (!HasStream(corvex, deviceId, channel)) {
        list.SetItemText(row, column, L"");
        SetRateColour(row, column, 0);
        return;
    }
    // HasStream is false for a null library, so the pointer is set from here on. The -1 tells an
    // unanswered request from a real rate of 0.
    int rate = -1;
    corvex->GetStreamByteRate(deviceId, channel, 1, &rate);
    if (rate == -1) {
        SetRateColour(row, column, 0);
        return;
    }
    *total += rate;
    const int kbits = StreamKbits(rate);
    SetRateColour(row, column, kbits);
    list.SetItemText(row, column, std::to_wstring(kbits).c_str());
}

int CDeviceState::RowSum(int row)
{
    int sum = 0;
    // An empty cell converts to 0, so channels without a rate do not disturb the sum.
    for (int column = kFirstChannelColumn; column < kFirstChannelColumn + kChannelColumns; ++column)
        sum += _wtoi(list.GetItemText(row, column).GetString());
    return sum;
}

// Applies one alarm event to the cells of its device. A start is drawn directly as an alarm; for
// anything else the library is asked whether the input is still armed, which picks the armed or
// disarmed icon.
void CDeviceState::UpdateAlarmIcon(const char* deviceId, int channel, int started, int alarmKind)
{
    if (deviceId == nullptr || alarmKind < 1 || alarmKind > 4)
        return;
    const AlarmKindCells& cells = kAlarmKinds[alarmKind];
    ICorvex* corvex = Corvex();
    for (const tagDeviceStateList& entry : pageRows) {
        if (!SameId(entry.deviceId, deviceId))
            continue;
        // Stays -1 for entries the event does not concern: the recorder's own entry, other
        // numbers, or an external alarm on a camera without an input. A camera draws in its first
        // channel column whatever channel the event names.
        int column = -1;
        if (entry.kind == STATE_ENTRY_CAMERA)
            column = alarmKind != 2 || entry.number != 0 ? kFirstChannelColumn : -1;
        else if (entry.kind == STATE_ENTRY_CHANNEL && entry.number == channel && alarmKind != 2)
            column = kFirstChannelColumn + channel;
        else if (entry.kind == STATE_ENTRY_INPUT && entry.number == channel && alarmKind == 2)
            column = kFirstChannelColumn + channel;
        if (column < 0)
            continue;
        int image = cells.alarm;
        if (started != 1) {
            BYTE armed = 0;
            if (corvex != nullptr)
                corvex->GetAlarmArmed(deviceId, channel, alarmKind, &armed, 1);
            image = armed != 0 ? cells.armed : cells.disarmed;
        }
        SetCellImage(entry.row + cells.rowOffset, column, image);
    }
}

void CDeviceState::RefreshAlarmIcons()
{
    for (const tagDeviceStateList& entry : pageRows) {
        if (entry.kind == STATE_ENTRY_CAMERA) {
            for (int kind : {1, 4, 3})
                SetAlarmCell(entry.row, kFirstChannelColumn, entry.deviceId, 0, kind);
            if (entry.number != 0)
                SetAlarmCell(entry.row, kFirstChannelColumn, entry.deviceId, 0, 2);
        } else if (entry.kind == STATE_ENTRY_CHANNEL) {
            for (int kind : {1, 4, 3})
                SetAlarmCell(entry.row, kFirstChannelColumn + entry.number, entry.deviceId, entry.number, kind);
        } else if (entry.kind == STATE_ENTRY_INPUT) {
            SetAlarmCell(entry.row, kFirstChannelColumn + entry.number, entry.deviceId, entry.number, 2);
        }
    }
}

// Changes the icon for states 0 and 1 only; other values leave it as it was.
void CDeviceState::ShowOnline(const tagDeviceStateList& entry, int state)
{
    const bool camera = entry.kind == STATE_ENTRY_CAMERA;
    if (state == 1)
        SetCellImage(entry.row, 0, camera ? STATE_ICON_CAMERA : STATE_ICON_RECORDER);
    else if (state == 0)
        SetCellImage(entry.row, 0, camera ? STATE_ICON_CAMERA_OFFLINE : STATE_ICON_RECORDER_OFFLINE);
}

void CDeviceState::UpdateDeviceOnline(const char* deviceId)
{
    COrganizationCache* cache = GetOrgTreeCache();
    if (deviceId == nullptr || cache == nullptr)
        return;
    const int state = cache->GetDeviceState(deviceId);
    if (state < 0)
        return;
    // A device has one recorder or camera entry, so the search ends at the first match.
    for (const tagDeviceStateList& entry : pageRows)
        if ((entry.kind == STATE_ENTRY_RECORDER || entry.kind == STATE_ENTRY_CAMERA) &&
            SameId(entry.deviceId, deviceId)) {
            ShowOnline(entry, state);
            return;
        }
}

void CDeviceState::RefreshOnlineIcons()
{
    ICorvex* corvex = Corvex();
    for (const tagDeviceStateList& entry : pageRows) {
        if (entry.kind != STATE_ENTRY_RECORDER && entry.kind != STATE_ENTRY_CAMERA)
            continue;
        // Starts as offline, so while the library is missing or not ready each device on the page
        // gets its offline icon. UpdateDeviceOnline reads the cache instead.
        int state = 0;
        if (corvex != nullptr && corvex->IsReady())
            corvex->GetDeviceOnlineState(entry.deviceId, &state);
        ShowOnline(entry, state);
    }
}

void CDeviceState::ShowStreamQuality(const void* record, std::size_t size)
{
    if (record == nullptr || size < kQualityRecordSize)
        return;
    const auto* bytes = static_cast<const char*>(record);
    char deviceId[32] = {};
    CopyFixedText(deviceId, FieldText(bytes, 32));
    std::int32_t kind = 0;
    // Copied out instead of read through a cast pointer, because the record comes as plain bytes
    // with no promised alignment.
    std::memcpy(&kind, bytes + kQualityKindOffset, sizeof kind);
    // Only devices with an open video take quality words. Several open channels of one device lead
    // to the same row, which is then written again with the same text.
    for (const tagDeviceStateList& entry : openVideoRows) {
        if (!SameId(entry.deviceId, deviceId))
            continue;
        const int row = entry.row + 5;
        if (kind == 1 || kind == 2)
            list.SetItemText(row, 0, TranslateSkinText(kind == 1 ? L"ThroughServer" : L"TransServer").GetString());
        // The record has 64 levels but the list 32 channel columns, so the rest are not read.
        // Channel 3 has its level at offset 240 and its word in column 5.
        for (int n = 0; n < kQualityChannels && kFirstChannelColumn + n < kFirstChannelColumn + kChannelColumns; ++n) {
            std::int32_t level = 0;
            std::memcpy(&level, bytes + kQualityLevelsOffset + 4 * n, sizeof level);
            // Any other level leaves the earlier word in place; the check also keeps the index off
            // the null first word.
            if (level >= 1 && level <= 5)
                list.SetItemText(row, kFirstChannelColumn + n, TranslateSkinText(kQualityWords[level]).GetString());
        }
    }
}

void CDeviceState::OnChannelVideoChanged(const char* deviceId, int opened, int channel)
{
    if (deviceId == nullptr)
        return;
    // A camera's entry stands for its channel 0, whatever its alarm-input flag says.
    const auto matches = [&](const tagDeviceStateList& entry) {
        if (!SameId(entry.deviceId, deviceId))
            return false;
        if (entry.kind == STATE_ENTRY_CAMERA)
            return channel == 0;
        return entry.kind == STATE_ENTRY_CHANNEL && entry.number == channel;
    };
    if (opened != 0) {
        // Adding an entry twice would make each refresh read the same cell twice, so a repeated
        // opening is ignored.
        if (std::any_of(openVideoRows.begin(), openVideoRows.end(), matches))
            return;
        auto found = std::find_if(pageRows.begin(), pageRows.end(), matches);
        if (found != pageRows.end())
            openVideoRows.push_back(*found);
        return;
    }
    // Something else may still be using the channel's stream, and then its rate row has to go on.
    if (HasStream(Corvex(), deviceId, channel))
        return;
    auto found = std::find_if(openVideoRows.begin(), openVideoRows.end(), matches);
    if (found == openVideoRows.end())
        return;
    const int column = found->kind == STATE_ENTRY_CAMERA ? kFirstChannelColumn : kFirstChannelColumn + channel;
    // The row's total is blanked too; if other channels of the recorder are open, the next
    // RefreshRates with a known rate writes it again.
    list.SetItemText(found->row + 1, 0, L"");
    list.SetItemText(found->row + 1, column, L"");
    openVideoRows.erase(found);
}

void CDeviceState::RefreshRates()
{
    ICorvex* corvex = Corvex();
    if (corvex == nullptr || list.GetSafeHwnd() == nullptr)
        return;
    for (const tagDeviceStateList& entry : openVideoRows) {
        const bool camera = entry.kind == STATE_ENTRY_CAMERA;
        const int channel = camera ? 0 : entry.number;
        const int column = kFirstChannelColumn + channel;
        const int row = entry.row + 1;
        int rate = -1;
        corvex->GetStreamByteRate(entry.deviceId, channel, 1, &rate);
        if (rate == -1) {
            list.SetItemText(row, column, L"");
            // The emptied cell no longer counts in RowSum, so a recorder's total is cleared once
            // no other channel contributes to it.
            if (camera || RowSum(row) == 0)
                list.SetItemText(row, 0, L"");
            continue;
        }
        if (rate != 0) {
            const int kbits = StreamKbits(rate);
            list.SetItemText(row, column, std::to_wstring(kbits).c_str());
            SetRateColour(row, column, kbits);
        } else {
            // A rate of 0 is shown as "0" while a stream exists, which sets an idle stream apart
            // from none.
            list.SetItemText(row, column, HasStream(corvex, entry.deviceId, channel) ? L"0" : L"");
            SetRateColour(row, column, 0);
        }
        // Comes after the cell is written, because RowSum reads the total back from the texts on
        // screen.
        list.SetItemText(row, 0, std::to_wstring(RowSum(row)).c_str());
    }
}

void CDeviceState::RefreshOpenDevices()
{
    ICorvex* corvex = Corvex();
    if (corvex == nullptr)
        return;
    for (const tagDeviceStateList& entry : openVideoRows)
        corvex->RefreshDeviceState(entry.deviceId);
}

void CDeviceState::SelectDeviceRow(const char* deviceId)
{
    if (deviceId == nullptr || list.GetSafeHwnd() == nullptr)
        return;
    // The first entry with this id is the device's own, and its row is the top of the block.
    auto found = std::find_if(pageRows.begin(), pageRows.end(),
                              [&](const tagDeviceStateList& entry) { return SameId(entry.deviceId, deviceId); });
    if (found == pageRows.end())
        return;
    for (int row = list.GetItemCount() - 1; row >= 0; --row)
        if (list.GetItemState(row, LVIS_SELECTED) != 0)
            list.SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetItemState(found->row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    CRect label;
    // Scroll takes pixels, so the distance in rows is multiplied by a row's height: from top row 0
    // to row 12 at 17 pixels is 204. A negative distance scrolls back up.
    if (list.GetItemCount() > 1 && list.GetItemRect(1, &label, LVIR_LABEL))
        list.Scroll(CSize(0, label.Height() * (found->row - list.GetTopIndex())));
}

void CDeviceState::NextPage()
{
    ++page;
    RebuildDeviceList();
    // Whether a page exists is known only after filling it. With 12 devices page 3 holds the last
    // two, page 4 comes out empty, and the list starts again at page 1.
    if (pageRows.empty() && page > 2) {
        page = 1;
        RebuildDeviceList();
    }
}

void CDeviceState::PreviousPage()
{
    // Page 1 is the first: "<<" stops there.
    if (page <= 1)
        return;
    --page;
    RebuildDeviceList();
}
