/*
 * Shows decoders as six boxes a page, lets the operator pick one output window, and sends layout,
 * plan and manual-channel commands to the decoder behind it. The device-list message fills the
 * parallel decoder arrays; page and box together give the slot that painting, mouse handling and
 * commands share. After a command one state read is owed, and a short timer pays it and sets the
 * buttons from the reply. Plans live in the host's plan store under the decoder's address and are
 * written from there to one file per decoder. A slower timer renews the alarm buttons and the
 * state while the window is visible.
 */
#include "DlgTvWall.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "DlgNVDPlan.h"
#include "TvWallHost.h"
#include "VmsPlanFiles.h"
#include "alarm/engine/AlarmEngine.h"
#include "corvex/Corvex.h"
#include "devices/DeviceTreeDlg.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/OrganizationCache.h"
#include "devices/OrganizationTreeFill.h"
#include "res/TvWallResources.h"
#include "skin/SkinDraw.h"
#include "skin/SkinServices.h"
#include "skin/SkinTableControls.h"
#include "skin/SkinTables.h"
#include "win/Files.h"
#include "win/Utf.h"

namespace {

// Tool tips of the function buttons, by table index; the others have none.
constexpr const wchar_t* kTips[kTvButtonCount] = {
    nullptr,      L"TvWallTask", L"TvWallPlan",  L"StartPlan", L"StopPlan", L"PausePlan", L"StartAlarm",
    L"AlarmConfig", nullptr,     nullptr,        nullptr,      nullptr,     nullptr,      nullptr,
    nullptr,      nullptr,       nullptr,        nullptr,      nullptr,     nullptr,      nullptr,
    nullptr,      nullptr,       nullptr,        nullptr,      L"StartManual", L"StopManual", L"StopAlarm",
};
// Indexed by command id minus kFirstSplitId, so id 6024 gives 9 windows. The order must follow the
// split buttons, and the length must cover the id range in the message map.
constexpr int kSplits[] = {1, 4, 9, 16, 25, 36};
// This and kFirstSplitId must equal the starts of the two ON_COMMAND_RANGE entries below, because
// the handlers subtract them to get an index.
constexpr UINT kFirstPageId = 6017;
constexpr UINT kFirstSplitId = 6022;
constexpr RECT kHintRect{310, 572, 1004, 592};
// The main device tree's kind filter.
constexpr int kTreeKinds = 4;
constexpr int kTreeStreamMask = 5;
// The video-linkage switch of the global alarm settings: alarm linkage to the TV wall.
constexpr std::int32_t kTvWallAlarmBit = 0x2;

// Windows along one side of a square layout: 16 gives 4. The root is cut to a whole number, so 10
// gives 3 and 0 gives 0; callers guard their divisions against 0.
int WholeSide(int windows)
{
    return static_cast<int>(std::sqrt(static_cast<double>(windows)));
}

}  // namespace

// The mouse is handled through the non-client messages because OnNcHitTest reports the client area
// as caption. OnSplit uses its id as an array index without a check, so widening that range also
// needs more entries in kSplits.
BEGIN_MESSAGE_MAP(CDlgTvWall, CDialog)
    ON_WM_PAINT()
    ON_WM_WINDOWPOSCHANGED()
    ON_WM_ERASEBKGND()
    ON_WM_NCHITTEST()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_NCLBUTTONUP()
    ON_WM_NCLBUTTONDBLCLK()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_COMMAND(6001, &CDlgTvWall::OnCloseButton)
    ON_COMMAND(6004, &CDlgTvWall::OnTaskEditor)
    ON_COMMAND(6005, &CDlgTvWall::OnPlanEditor)
    ON_COMMAND(6009, &CDlgTvWall::OnAlarmRelate)
    ON_COMMAND(6006, &CDlgTvWall::OnStartPlan)
    ON_COMMAND(6007, &CDlgTvWall::OnStopPlan)
    ON_COMMAND(6016, &CDlgTvWall::OnPausePlan)
    ON_COMMAND(6034, &CDlgTvWall::OnStartManual)
    ON_COMMAND(6035, &CDlgTvWall::OnStopManual)
    ON_COMMAND(6008, &CDlgTvWall::OnStartAlarm)
    ON_COMMAND(6036, &CDlgTvWall::OnStopAlarm)
    ON_COMMAND_RANGE(6017, 6021, &CDlgTvWall::OnPage)
    ON_COMMAND_RANGE(6022, 6027, &CDlgTvWall::OnSplit)
    ON_MESSAGE(WM_DEVICE_LIST_CHANGED, &CDlgTvWall::OnDeviceListChanged)
    ON_MESSAGE(WM_DEVICE_STATE_TEXT, &CDlgTvWall::OnDeviceStateText)
END_MESSAGE_MAP()

CDlgTvWall::CDlgTvWall(ITvWallHost& host) : host(host) {}

CDlgTvWall::~CDlgTvWall() = default;

BOOL CDlgTvWall::Create(CWnd* owner)
{
    RegisterTvWallResources();
    return CDialog::Create(IDD_TVWALL_DIALOG, owner);
}

// The skin table is the one source of box positions. The mouse handlers use this square, while
// painting takes the left and top from the same entry, so moving a box in the table moves both.
RECT CDlgTvWall::BoxRect(int box)
{
    RECT rect = TvWallSkinTable().entries[static_cast<std::size_t>(kTvFirstBox + box)].position;
    // The table gives the fourth box a place 20 pixels narrower than the square painted there.
    rect.right = rect.left + kTvWallBoxSide;
    return rect;
}

// The path depends only on the program folder and the decoder's address, the same address that
// keys the plan store.
std::string CDlgTvWall::PlanFilePath(const CFLDevice& decoder) const
{
    return DecoderPlanPath(host.ProgramFolder(), std::string(FieldText(decoder.address)));
}

BOOL CDlgTvWall::OnInitDialog()
{
    // The base call comes first because the code below subclasses a control of the finished dialog
    // and creates buttons on it.
    CDialog::OnInitDialog();
    TranslateSkinDialog(this);
    CClientDC dc(this);
    for (int i = 0; i < kTvButtonCount; ++i) {
        // The loop index is at once the skin table index, the TvWallButton value and the place in
        // buttons, so these three orders must stay the same.
        CreateTvWallSkinButton(i, this, &dc, &buttons[i], nullptr);
        if (kTips[i] != nullptr)
            buttons[i].SetToolTipText(host.Translate(kTips[i]));
    }
    tree.SubclassDlgItem(IDC_TVWALL_TREE, this);
    if (CImageList* icons = host.DeviceIcons())
        tree.SetImageList(icons, TVSIL_NORMAL);
    host.StyleTree(tree);
    tree.MoveWindow(22, 54, 240, 630);
    // The wall starts without decoders; OnDeviceListChanged fills it. Window numbers count from 1,
    // box numbers from 0.
    decoderCount = 0;
    selectedBox = 0;
    selectedWindow = 1;
    std::memset(decoderIds, 0, sizeof decoderIds);
    std::memset(decoderWindows, 0, sizeof decoderWindows);
    ShowButton(kTvStartPlan, true);
    ShowButton(kTvPausePlan, false);
    buttons[kTvStopPlan].EnableWindow(FALSE);
    ShowButton(kTvStartManual, true);
    ShowButton(kTvStopManual, false);
    // The box buttons stay hidden: OnPaint draws the boxes itself and takes only their positions
    // from the table.
    for (int b = 0; b < kTvWallBoxes; ++b)
        ShowButton(kTvFirstBox + b, false);
    for (int p = 0; p < 5; ++p)
        ShowButton(kTvFirstPage + p, false);
    ApplyAlarmMode();
    // The timer handle exists by now, but with no decoder listed the read stays owed until
    // UpdateStateTimer runs again with a selected decoder.
    RequestState();
    // The period is 120000 ms, two minutes. A window created hidden gets this timer from
    // OnWindowPosChanged when it is shown.
    if (IsWindowVisible())
        SetTimer(kTvWallAlarmTimer, 120000, nullptr);
    return TRUE;
}

void CDlgTvWall::OnDestroy()
{
    CDialog::OnDestroy();
    KillTimer(kTvWallStateTimer);
    // The flag has to follow the killed timer; otherwise UpdateStateTimer would believe it still
    // runs and would not start one for a window created later.
    stateTimerRunning = false;
    KillTimer(kTvWallAlarmTimer);
}

// Does nothing for a button that has no window yet, so callers need not know whether the dialog
// has been created.
void CDlgTvWall::ShowButton(int index, bool show)
{
    if (buttons[index].GetSafeHwnd() != nullptr)
        buttons[index].ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// ---- decoders and pages ----

void CDlgTvWall::FillTree()
{
    if (tree.GetSafeHwnd() != nullptr) {
        FillOrganizationTree(
            {.tree = &tree, .purpose = ORG_TREE_PURPOSE_LIVE, .kinds = kTreeKinds, .streamMask = kTreeStreamMask});
    }
}

void CDlgTvWall::OnWindowPosChanged(WINDOWPOS* pos)
{
    CDialog::OnWindowPosChanged(pos);
    if (treeFill.Shown(pos))
        FillTree();
    // The alarm mode and the decoder's state are looked at again only while someone can see them,
    // and at once when the wall shows.
    if (pos->flags & SWP_SHOWWINDOW) {
        ApplyAlarmMode();
        RequestState();
        // Setting a timer id that already runs only restarts its period, so the one from
        // OnInitDialog is not doubled.
        SetTimer(kTvWallAlarmTimer, 120000, nullptr);
    } else if (pos->flags & SWP_HIDEWINDOW) {
        KillTimer(kTvWallAlarmTimer);
    }
}

// Rebuilds the slots from the organisation's decoders. The selection returns to the first window
// of the first box, since a slot may now belong to another decoder.
LRESULT CDlgTvWall::OnDeviceListChanged(WPARAM, LPARAM)
{
    if (treeFill.FillNow(*this, tree))
        FillTree();
    std::map<int, std::string> decoders;
    // The map is ordered by decoder number, which makes slot order, and with it the page and box
    // of each decoder, follow the numbers.
    host.Organization().GetDecoderDevices(decoders);
    decoderCount = 0;
    decoderNames.clear();
    selectedBox = 0;
    selectedWindow = 1;
    std::memset(decoderIds, 0, sizeof decoderIds);
    std::memset(decoderWindows, 0, sizeof decoderWindows);
    // The arrays hold 64 decoders: the first 64 in number order are kept.
    for (const auto& [number, name] : decoders) {
        if (decoderCount >= kTvWallMaxDecoders)
            break;
        decoderNames[decoderCount] = Utf8ToWide(name);
        decoderIds[decoderCount] = number;
        ++decoderCount;
    }
    // A decoder the organisation cannot find keeps 0 windows from the clearing above. OnPaint then
    // skips its box, while its slot stays taken.
    for (int i = 0; i < decoderCount; ++i)
        if (CFLDevice* device = host.Organization().FindDevice(std::to_string(decoderIds[i]).c_str()))
            decoderWindows[i] = device->outputCount;
    // Needs the new decoderCount, and may put currentPage back to 0, so it runs before
    // UpdateStateTimer looks up the selected decoder.
    UpdatePageButtons();
    for (int b = 0; b < kTvWallBoxes; ++b)
        ShowButton(kTvFirstBox + b, false);
    UpdateStateTimer();
    Invalidate(FALSE);
    return 0;
}

void CDlgTvWall::UpdatePageButtons()
{
    // Up to 6 decoders fit on one page and need no page buttons. Above that the division rounds
    // up: 7 decoders give (7 + 5) / 6 = 2 pages. The skin has five page buttons, hence the cap.
    const int pages = decoderCount <= 6 ? 0 : std::min(5, (decoderCount + 5) / 6);
    for (int p = 0; p < 5; ++p)
        ShowButton(kTvFirstPage + p, p < pages);
    const int lastPage = pages > 0 ? pages - 1 : 0;
    // After the list shrinks, the page shown may no longer exist; the view then goes back to the
    // first page, not to the last.
    if (currentPage > lastPage)
        currentPage = 0;
}

LRESULT CDlgTvWall::OnDeviceStateText(WPARAM deviceId, LPARAM)
{
    // The message carries a pointer to the device's id text in its first parameter, so that text
    // must stay valid until this handler returns.
    RefreshDeviceTreeItem(ORG_TREE_PURPOSE_LIVE, kTreeStreamMask, kTreeKinds, &tree,
                          reinterpret_cast<const char*>(deviceId));
    return 0;
}

void CDlgTvWall::OnPage(UINT id)
{
    OnPageChosen(static_cast<int>(id - kFirstPageId));
}

void CDlgTvWall::OnPageChosen(int page)
{
    currentPage = page;
    selectedBox = 0;
    // The selection has changed, so a read still owed may now have a decoder to go to, or may have
    // lost it.
    UpdateStateTimer();
    Invalidate(FALSE);
}

void CDlgTvWall::OnSplit(UINT id)
{
    OnSplitWindows(kSplits[id - kFirstSplitId]);
}

// Changes the layout in the host and in the local slot, so the box is redrawn with the new grid
// without waiting for a state read. Without a decoder in the selected box nothing happens.
void CDlgTvWall::OnSplitWindows(int windows)
{
    CFLDevice* decoder = SelectedDecoder();
    if (decoder == nullptr)
        return;
    host.SetDecoderLayout(decoder->deviceId, windows);
    // Remembered until OnCloseButton, which makes one closing call to the host for all layout
    // changes since the window was last closed.
    layoutChanged = true;
    const int number = VmsNumber(decoder->deviceId);
    for (int i = 0; i < decoderCount; ++i)
        if (decoderIds[i] == number) {
            decoderWindows[i] = windows;
            break;
        }
    // A window number beyond the new layout would mark no real cell: window 7 after a change from
    // 9 to 4 windows becomes window 1.
    if (selectedWindow > windows)
        selectedWindow = 1;
    Invalidate(FALSE);
}

// ---- painting ----

BOOL CDlgTvWall::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased, because OnPaint covers the whole client area with the skin
    // bitmap; erasing first would only flicker.
    return TRUE;
}

void CDlgTvWall::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    StretchBitmapToDC(GetTvWallSkinBitmap(0), &dc, client);
    if (decoderCount == 0)
        return;
    for (int b = 0; b < kTvWallBoxes; ++b) {
        const int slot = currentPage * kTvWallBoxes + b;
        // Slots past the last decoder hold 0 windows, so the unused boxes of a partly filled page
        // are not drawn.
        if (slot >= kTvWallMaxDecoders || decoderWindows[slot] <= 0)
            continue;
        const RECT& place = TvWallSkinTable().entries[static_cast<std::size_t>(kTvFirstBox + b)].position;
        DrawDecoderBox(dc, decoderWindows[slot], b, place.left, place.top, place.right);
    }
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(202, 202, 202));
    CRect hint = kHintRect;
    dc.DrawText(host.Translate(L"add task --> add plan --> add plan for device by double device box "), &hint,
                DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    for (int p = 0; p < 5; ++p) {
        CxSkinButton& page = buttons[kTvFirstPage + p];
        const int checked = p == currentPage ? 1 : 0;
        // Only a button whose mark changes is invalidated, so repeated paints of the wall do not
        // make the page buttons repaint each time.
        if (page.checked != checked) {
            page.checked = checked;
            page.Invalidate(FALSE);
        }
    }
}

void CDlgTvWall::DrawDecoderBox(CDC& dc, int windows, int box, int left, int top, int right)
{
    const bool selected = box == selectedBox;
    const int side = WholeSide(windows);
    const int cell = side > 0 ? kTvWallBoxSide / side : kTvWallBoxSide;
    // The selected cell is filled before any line is drawn, so the outline and grid stay visible
    // on top. Window 6 of a 3 by 3 box is row 5 / 3 = 1, column 5 % 3 = 2.
    if (selected && selectedWindow >= 1 && side > 0) {
        const int row = (selectedWindow - 1) / side;
        const int column = (selectedWindow - 1) % side;
        dc.FillSolidRect(left + column * cell, top + row * cell, cell, cell, RGB(0, 255, 2));
    }
    CPen outline(PS_SOLID, 2, selected ? RGB(0, 0, 255) : RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&outline);
    // With a null brush Rectangle draws only its border; a filling brush would paint over the
    // selected cell.
    dc.SelectObject(::GetStockObject(NULL_BRUSH));
    dc.Rectangle(left, top, left + kTvWallBoxSide, top + kTvWallBoxSide);
    CPen grid(PS_SOLID, 1, RGB(0, 0, 255));
    dc.SelectObject(&grid);
    for (int k = 1; k < side; ++k) {
        dc.MoveTo(left + k * cell, top);
        dc.LineTo(left + k * cell, top + kTvWallBoxSide);
        dc.MoveTo(left, top + k * cell);
        dc.LineTo(left + kTvWallBoxSide, top + k * cell);
    }
    // Both pens are local objects, and a GDI pen must not be deleted while selected into a device
    // context, so the old pen goes back before they are destroyed.
    dc.SelectObject(old);
    const int slot = currentPage * kTvWallBoxes + box;
    if (auto name = decoderNames.find(slot); name != decoderNames.end()) {
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0, 255, 0));
        // The name is drawn in the 30 pixels above the box and is centred over the table's own
        // width, not over the painted square.
        CRect label(left, top - 30, right, top);
        dc.DrawText(name->second.c_str(), &label, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    }
}

// ---- mouse ----

LRESULT CDlgTvWall::OnNcHitTest(CPoint point)
{
    const LRESULT hit = CDialog::OnNcHitTest(point);
    // Calling every client point a caption lets Windows drag the borderless window from there. It
    // also turns clicks into non-client messages, whose points are in screen coordinates.
    return hit == HTCLIENT ? HTCAPTION : hit;
}

// Selects the box and window under the cursor. A press outside the boxes keeps the selected box,
// and as dx and dy stay 0, it selects that box's first window.
void CDlgTvWall::OnNcLButtonDown(UINT hitTest, CPoint point)
{
    int dx = 0;
    int dy = 0;
    for (int b = 0; b < kTvWallBoxes; ++b) {
        CRect box = BoxRect(b);
        // The point is in screen coordinates, so the box is converted to match before the test.
        ClientToScreen(&box);
        if (box.PtInRect(point)) {
            selectedBox = b;
            dx = point.x - box.left;
            dy = point.y - box.top;
        }
    }
    const int slot = currentPage * kTvWallBoxes + selectedBox;
    const int windows = slot < kTvWallMaxDecoders ? decoderWindows[slot] : 0;
    if (windows > 0) {
        const int side = std::max(1, WholeSide(windows));
        const int cell = kTvWallBoxSide / side;
        // The last pixels of a box that the cells do not divide evenly belong to its last row
        // and column, not to a window the decoder does not have.
        const int row = std::min(dy / cell, side - 1);
        const int column = std::min(dx / cell, side - 1);
        // Windows count from 1, row by row. With 9 windows a cell is 208 / 3 = 69 pixels; a press
        // at dx 207, dy 100 gives column 3, held to 2, and row 1, so window 3 * 1 + 2 + 1 = 6.
        selectedWindow = side * row + column + 1;
        stateRequested = true;
    }
    UpdateStateTimer();
    Invalidate(FALSE);
    // Paints the new selection at once, because the base handler below treats the press as a
    // caption press and may stay in the window-moving loop until the button is released.
    UpdateWindow();
    CDialog::OnNcLButtonDown(hitTest, point);
}

void CDlgTvWall::OnNcLButtonUp(UINT hitTest, CPoint point)
{
    for (int b = 0; b < kTvWallBoxes; ++b) {
        CRect box = BoxRect(b);
        ClientToScreen(&box);
        if (box.PtInRect(point)) {
            selectedBox = b;
            break;
        }
    }
    UpdateStateTimer();
    CDialog::OnNcLButtonUp(hitTest, point);
}

void CDlgTvWall::OnNcLButtonDblClk(UINT hitTest, CPoint point)
{
    // The double-click brings no box of its own; it works on the selection made by the press
    // before it.
    CFLDevice* decoder = SelectedDecoder();
    if (decoder != nullptr) {
        CDlgNVDPlan dialog(host, this);
        CopyFixedText(dialog.decoderKey, FieldText(decoder->address));
        CopyFixedText(dialog.decoderLabel, FieldText(decoder->deviceType));
        // The dialog edits the plan store directly, so after OK only the file has to catch up. On
        // another result the edits stay in the store and reach the file at the next rewrite.
        if (dialog.DoModal() == IDOK)
            RewritePlanFile(*decoder);
    }
    CDialog::OnNcLButtonDblClk(hitTest, point);
}

// ---- the editors and the close button ----

void CDlgTvWall::OnTaskEditor()
{
    host.OpenTaskEditor();
}

void CDlgTvWall::OnPlanEditor()
{
    host.OpenPlanEditor();
}

void CDlgTvWall::OnAlarmRelate()
{
    host.OpenAlarmRelate();
}

// Writes the plan file of each listed decoder from the store, then hides the window. It is not
// destroyed, so the decoder list and selection are still there when it is shown again.
void CDlgTvWall::OnCloseButton()
{
    for (int i = 0; i < decoderCount; ++i)
        if (CFLDevice* decoder = host.Organization().FindDevice(std::to_string(decoderIds[i]).c_str()))
            RewritePlanFile(*decoder);
    if (layoutChanged) {
        host.SetDecoderLayout(nullptr, 0);
        layoutChanged = false;
    }
    ShowWindow(SW_HIDE);
}

// ---- alarm mode ----

void CDlgTvWall::ApplyAlarmMode()
{
    AlarmGlobalList globals;
    if (CAlarmEngine* engine = host.AlarmEngine())
        engine->GetGlobals(globals);
    // The wall counts as linked only if every global entry has the bit. One entry without it shows
    // the Start button; an empty list, or no alarm engine, leaves the Stop button.
    bool all = true;
    for (const tagAlarmGlobal& global : globals)
        if ((global.switchBits & kTvWallAlarmBit) == 0)
            all = false;
    ShowButton(kTvStartAlarm, !all);
    ShowButton(kTvStopAlarm, all);
}

void CDlgTvWall::SetAlarmSwitch(bool on)
{
    CAlarmEngine* engine = host.AlarmEngine();
    if (engine != nullptr) {
        AlarmGlobalList globals;
        engine->GetGlobals(globals);
        // Only this one bit is set or cleared, so the other switches in each entry keep their
        // values.
        for (tagAlarmGlobal& global : globals)
            global.switchBits = on ? (global.switchBits | kTvWallAlarmBit) : (global.switchBits & ~kTvWallAlarmBit);
        // GlobalsLocked is used only between LockConfig and UnlockConfig; the bits were changed in
        // a local list beforehand to keep that stretch short.
        engine->LockConfig();
        CopyAlarmGlobals(globals, engine->GlobalsLocked());
        engine->UnlockConfig();
    }
    ShowButton(kTvStartAlarm, !on);
    ShowButton(kTvStopAlarm, on);
}

void CDlgTvWall::OnStartAlarm()
{
    SetAlarmSwitch(true);
}

void CDlgTvWall::OnStopAlarm()
{
    SetAlarmSwitch(false);
}

// ---- plans ----

void CDlgTvWall::LoadDecoderPlans(CFLXmlNode* node)
{
    if (node == nullptr)
        return;
    // Subdepartments come first, by recursion. Each level moves the cursor of its own node, and a
    // first id of -1 means there is nothing to walk.
    if (int key = node->FirstDepartmentId(); key != -1)
        for (CFLDepartment* d = node->GetDepartment(key); d != nullptr && node->IsDepartmentCursorValid();
             d = node->NextDepartment())
            LoadDecoderPlans(d);
    // The decoders are gathered before any file is touched, so the cursor walk over the devices is
    // finished when reading and writing begin.
    std::vector<CFLDevice*> decoders;
    if (int key = node->FirstDeviceId(); key != -1)
        for (CFLDevice* d = node->GetDevice(key); d != nullptr && node->IsDeviceCursorValid(); d = node->NextDevice())
            if (std::strncmp(d->deviceType, "NVD", sizeof d->deviceType) == 0)
                decoders.push_back(d);
    for (CFLDevice* decoder : decoders) {
        const std::string path = PlanFilePath(*decoder);
        if (path.empty())
            continue;
        if (FILE* file = std::fopen(NativePath(path.c_str()).c_str(), "rb"))
            std::fclose(file);
        else
            WriteVmsSkeleton(path);
        ParseVmsPlanXml(host.PlanStore(), std::string(FieldText(decoder->address)), path);
    }
}

// Loads the plan files into the store, replaces each assigned plan's entries with those from the
// current monitor plan, and writes the files back. The second half uses decoderIds, so the decoder
// list must have been filled first.
void CDlgTvWall::RebuildDecoderPlanFiles()
{
    COrganizationCache& organization = host.Organization();
    if (int key = organization.FirstDepartmentId(); key != -1)
        for (CFLDepartment* d = organization.GetDepartment(key); d != nullptr && organization.IsDepartmentCursorValid();
             d = organization.NextDepartment())
            LoadDecoderPlans(d);
    for (int i = 0; i < decoderCount; ++i) {
        CFLDevice* decoder = organization.FindDevice(std::to_string(decoderIds[i]).c_str());
        if (decoder == nullptr)
            continue;
        const std::string address(FieldText(decoder->address));
        std::map<int, std::string> plans;
        // The assigned plans are copied into a separate map, so removing and appending entries in
        // the store does not disturb the loop over them.
        GetDecoderPlans(host.PlanStore(), address, plans);
        for (const auto& plan : plans) {
            // The old entries must go before the new ones are appended, or the plan would be in
            // the store twice.
            RemovePlanEntries(host.PlanStore(), address, plan.first);
            AppendPlanEntries(host.PlanStore(), address, plan.first, host.MonitorPlan(), organization);
        }
        RewritePlanFile(*decoder);
    }
}

void CDlgTvWall::RewritePlanFile(const CFLDevice& decoder)
{
    WriteVmsPlanFile(host.PlanStore(), std::string(FieldText(decoder.address)), PlanFilePath(decoder), decoder.port, 1);
}

// ---- decoder commands ----

CFLDevice* CDlgTvWall::SelectedDecoder()
{
    const int slot = currentPage * kTvWallBoxes + selectedBox;
    if (slot < 0 || slot >= decoderCount)
        return nullptr;
    return host.Organization().FindDevice(std::to_string(decoderIds[slot]).c_str());
}

bool CDlgTvWall::IsCommandable(const CFLDevice& decoder) const
{
    // The comparison includes the end of the text, so a longer type that merely begins with NVD
    // does not match. The size limit keeps it inside the fixed field.
    return std::strncmp(decoder.deviceType, "NVD", sizeof decoder.deviceType) == 0;
}

void CDlgTvWall::SendToDecoder(const CFLDevice& decoder, const char* text)
{
    if (ICorvex* corvex = host.Corvex())
        corvex->SendDecoderText(decoder.deviceId, text);
}

void CDlgTvWall::SendControl(const CFLDevice& decoder, int command, const char* user, const char* password,
                             const char* address, int port, const char* kind, int windowIndex, int channel)
{
    // BuildVmsControlJson gets a bare pointer without a length, so the buffer has the full message
    // size; it is zeroed beforehand.
    std::vector<char> message(kVmsMessageSize, '\0');
    BuildVmsControlJson(user, password, command, address, port, kind, windowIndex, channel, message.data());
    SendToDecoder(decoder, message.data());
}

// Returns the library's result, or -1 without a library. The state is cleared first, so a caller
// that ignores the result, as OnStartPlan does, finds a channel count of 0 and no stale entries.
int CDlgTvWall::QueryState(const CFLDevice& decoder, tagVmsDecoderState& state)
{
    std::memset(&state, 0, sizeof state);
    ICorvex* corvex = host.Corvex();
    if (corvex == nullptr)
        return -1;
    std::vector<char> query(kVmsMessageSize, '\0');
    BuildVmsStateQueryJson(query.data());
    std::vector<char> reply(kVmsReplySize, '\0');
    const int result = corvex->QueryDecoder(decoder.deviceId, query.data(), static_cast<int>(kVmsMessageSize),
                                            reply.data(), static_cast<int>(kVmsReplySize));
    // A reply that fills the buffer has no terminator of its own.
    reply.back() = '\0';
    ParseVmsStateReply(reply.data(), state);
    return result;
}

// Resumes or starts: if any reported window is in state 4, control 5 is sent; otherwise the whole
// task is built from the decoder's plan file and sent.
void CDlgTvWall::OnStartPlan()
{
    if (CFLDevice* decoder = SelectedDecoder(); decoder != nullptr && IsCommandable(*decoder)) {
        tagVmsDecoderState state;
        QueryState(*decoder, state);
        bool paused = false;
        // The reported count can exceed the entries the structure holds, so the loop stops at the
        // smaller of the two.
        for (int i = 0; i < std::min(state.nChnCount, kVmsStateEntries); ++i)
            if (state.entries[i].nState == 4)
                paused = true;
        if (paused) {
            SendControl(*decoder, 5);
        } else {
            std::vector<char> message(kVmsMessageSize, '\0');
            BuildVmsTaskJson(PlanFilePath(*decoder), message.data());
            SendToDecoder(*decoder, message.data());
        }
    }
    RequestState();
}

void CDlgTvWall::OnStopPlan()
{
    if (CFLDevice* decoder = SelectedDecoder(); decoder != nullptr && IsCommandable(*decoder))
        SendControl(*decoder, 6);
    RequestState();
}

// The plan file is written even when the decoder does not take commands; only the pause control
// depends on its type.
void CDlgTvWall::OnPausePlan()
{
    if (CFLDevice* decoder = SelectedDecoder()) {
        RewritePlanFile(*decoder);
        if (IsCommandable(*decoder))
            SendControl(*decoder, 4);
    }
    RequestState();
}

// Puts the channel selected in the tree on the selected decoder window. The channel gives only its
// number; address, port, login and protocol come from the device above it in the tree.
void CDlgTvWall::OnStartManual()
{
    HTREEITEM item = tree.GetSafeHwnd() != nullptr ? tree.GetSelectedItem() : nullptr;
    if (item == nullptr)
        return;
    CFLDevice* decoder = SelectedDecoder();
    CFLXmlNode* node = tree.TreeNode(item);
    if (node != nullptr && node->GetNodeType() == FL_NODE_CHANNEL) {
        const int channel = static_cast<CFLChannel*>(node)->number;
        CFLXmlNode* parent = tree.TreeNode(tree.GetParentItem(item));
        if (parent != nullptr && parent->GetNodeType() == FL_NODE_DEVICE) {
            auto* device = static_cast<CFLDevice*>(parent);
            // A device whose state is 0, or that is itself a decoder, cannot be the source; the
            // handler then leaves without asking for a state.
            if (host.Organization().GetDeviceState(device->deviceId) == 0 || IsCommandable(*device))
                return;
            // Window numbers start at 1 here but at 0 in the message, so window 6 is sent as 5.
            if (decoder != nullptr && IsCommandable(*decoder))
                SendControl(*decoder, 2, device->userName, device->password, device->address, device->port,
                            device->protocol, selectedWindow - 1, channel);
        }
    }
    RequestState();
}

void CDlgTvWall::OnStopManual()
{
    if (tree.GetSafeHwnd() == nullptr || tree.GetSelectedItem() == nullptr)
        return;
    if (CFLDevice* decoder = SelectedDecoder(); decoder != nullptr && IsCommandable(*decoder))
        SendControl(*decoder, 8, decoder->userName, decoder->password, decoder->address, decoder->port,
                    decoder->protocol, selectedWindow - 1, 0);
    RequestState();
}

// Each row shows exactly one of Start and Pause plan, and one of Start and Stop manual. State 4
// offers Start again, matching OnStartPlan, which resumes from it. A state without a row leaves
// the buttons alone.
void CDlgTvWall::SetButtonsFromState(int state)
{
    struct Row {
        bool startPlan, pausePlan, stopPlanEnabled, startManual, stopManual;
    };
    Row row{};
    if (state == 0)
        row = {false, true, true, true, false};
    else if (state == 4)
        row = {true, false, true, true, false};
    else if (state == 1 || state < 0)
        row = {true, false, false, true, false};
    else if (state == 2)
        row = {true, false, false, false, true};
    else
        return;
    ShowButton(kTvStartPlan, row.startPlan);
    ShowButton(kTvPausePlan, row.pausePlan);
    buttons[kTvStopPlan].EnableWindow(row.stopPlanEnabled ? TRUE : FALSE);
    ShowButton(kTvStartManual, row.startManual);
    ShowButton(kTvStopManual, row.stopManual);
}

// Reads the selected decoder once, sets the buttons for the selected window, and takes over the
// decoder's own window count if it differs from the list.
void CDlgTvWall::PollDecoderState()
{
    CFLDevice* decoder = SelectedDecoder();
    if (decoder == nullptr)
        return;  // asked again once a decoder is selected
    if (IsCommandable(*decoder)) {
        tagVmsDecoderState state;
        if (QueryState(*decoder, state) >= 0) {
            // Windows past the reply's 32 entries have no state: the buttons stay as they are.
            if (state.nChnCount > 0 && state.nChnCount >= selectedWindow && selectedWindow <= kVmsStateEntries &&
                selectedWindow - 1 < state.nChannel)
                SetButtonsFromState(state.entries[selectedWindow - 1].nState);
            // A count of 0, which a cleared state also has, is not taken as a layout. If the list
            // says 4 and the decoder reports 9, the slot and host get 9, and the selection returns
            // to window 1.
            if (state.nChnCount != 0) {
                const int number = VmsNumber(decoder->deviceId);
                for (int i = 0; i < decoderCount; ++i)
                    if (decoderIds[i] == number && decoderWindows[i] != state.nChnCount) {
                        decoderWindows[i] = state.nChnCount;
                        host.SetDecoderLayout(decoder->deviceId, state.nChnCount);
                        if (selectedWindow > 1)
                            selectedWindow = 1;
                        layoutChanged = true;
                        Invalidate(FALSE);
                        break;
                    }
            }
        }
    }
    // The request ends here even if the query failed, so an unreachable decoder is asked once per
    // request and not at every 100 ms tick.
    stateRequested = false;
}

void CDlgTvWall::RequestState()
{
    stateRequested = true;
    UpdateStateTimer();
}

void CDlgTvWall::UpdateStateTimer()
{
    // Before the window exists the request is only remembered in stateRequested; a later call
    // picks it up.
    if (GetSafeHwnd() == nullptr)
        return;
    // A read owed with no decoder in the selected box waits for the selection or the decoder
    // list to change rather than looking again every tick.
    const bool wanted = stateRequested && SelectedDecoder() != nullptr;
    // The timer is set only on the change from stopped to running. Setting it again on every call
    // would restart its period and could keep pushing the tick back.
    if (wanted && !stateTimerRunning)
        SetTimer(kTvWallStateTimer, kTvWallStatePeriodMs, nullptr);
    else if (!wanted && stateTimerRunning)
        KillTimer(kTvWallStateTimer);
    stateTimerRunning = wanted;
}

void CDlgTvWall::OnTimer(UINT_PTR id)
{
    if (id == kTvWallStateTimer) {
        if (stateRequested)
            PollDecoderState();
        // The poll has normally met the request by now, so this stops the timer; it runs on only
        // if a read is still owed and a decoder is selected.
        UpdateStateTimer();
        return;
    }
    if (id == kTvWallAlarmTimer) {
        // Catches alarm settings and decoder states that changed elsewhere, which this window
        // would not otherwise notice while it stays open.
        ApplyAlarmMode();
        RequestState();
        return;
    }
    CDialog::OnTimer(id);
}
