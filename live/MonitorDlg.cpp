/*
 * Shows the tasks and plans of a monitor scheme in two lists below five buttons, either floating
 * with a frame or docked. Create stores the host, which supplies the scheme, the rights and the
 * running names and carries out the commands. LayoutPanel sets shape, rights and positions for the
 * mode held in framed. FillList stores a run command in each row; the tick handlers read it back,
 * pass it to the host and then ask for a rebuild of the run menus.
 */
#include "live/MonitorDlg.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "model/XMLMonitorScheme.h"
#include "skin/SkinCorner.h"
#include "skin/SkinDraw.h"
#include "skin/SkinServices.h"
#include "skin/SkinTableControls.h"
#include "skin/SkinTables.h"
#include "win/Utf.h"

namespace {

constexpr int kFloatingWidth = 182;
constexpr int kFloatingHeight = 509;
constexpr int kDockedWidth = 167;
constexpr int kCollectLimit = 256;
// The "running" column: room for its tick, and for its title with the header's margins.
constexpr int kRunningColumnWidth = 50;
constexpr int kHeaderTextMargin = 14;

// Rights of the rights record the panel asks for.
constexpr int kRightMonitorProject = 1;
constexpr int kRightTask = 2;
constexpr int kRightPlan = 3;
constexpr int kRightImportExport = 4;

// The order is that of the bitmaps, since PieceBitmap adds the value to the first bitmap's id.
enum Piece { kPieceBackground, kPieceMiddle, kPieceTop, kPieceBottom, kPieceLeft, kPieceRight };

HBITMAP PieceBitmap(Piece piece)
{
    return GetMonitorSkinBitmap(kMonitorBackgroundFirst + piece);
}

void DrawPiece(CDC& dc, Piece piece, int x, int y, int width, int height, bool stretchFirstRow = false)
{
    DrawSkinPiece(dc.m_hDC, PieceBitmap(piece), x, y, width, height, stretchFirstRow);
}

void AddCorners(HRGN region, Piece piece, int first, int y)
{
    AddCornerPairToRegion(region, PieceBitmap(piece), first, y);
}

}  // namespace

BEGIN_MESSAGE_MAP(CMonitorDlg, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOVE()
ON_COMMAND_RANGE(IDC_MONITOR_TASK, IDC_MONITOR_CLOSE, &CMonitorDlg::OnButton)
ON_MESSAGE(WM_PLIST_TASK_CHECK, &CMonitorDlg::OnTaskCheck)
ON_MESSAGE(WM_PLIST_PLAN_CHECK, &CMonitorDlg::OnPlanCheck)
END_MESSAGE_MAP()

CMonitorDlg::CMonitorDlg() = default;

CMonitorDlg::~CMonitorDlg()
{
    // Destroyed here, while the lists and buttons are still alive; the base destructor runs after
    // these members are gone.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CMonitorDlg::Create(CWnd* parent, IMonitorPanelHost* panelHost)
{
    // Stored before the dialog is made, because OnInitDialog runs inside CDialog::Create and
    // already calls the host.
    host = panelHost;
    RegisterTaskEditorResources();
    return CDialog::Create(IDD_MONITOR_DIALOG, parent);
}

void CMonitorDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_MONITOR_TASKS, taskList);
    DDX_Control(dx, IDC_MONITOR_PLANS, planList);
}

BOOL CMonitorDlg::OnInitDialog()
{
    // Goes first: it runs DoDataExchange, which ties taskList and planList to their controls, and
    // the columns below need those.
    CDialog::OnInitDialog();
    CDC* dc = GetDC();
    const std::pair<CxSkinButton*, const wchar_t*> buttons[] = {
        {&taskButton, L"Task"},     {&planButton, L"Plan"},     {&pauseButton, L"Pause"},
        {&importButton, L"Import"}, {&exportButton, L"Export"}, {&closeButton, nullptr},
    };
    // The index is also handed to CreateMonitorSkinButton, so the order of the table matters. The
    // close button has no caption and gets a tip instead.
    for (int i = 0; i < 6; ++i) {
        const CString caption = buttons[i].second != nullptr ? TranslateSkinText(buttons[i].second) : CString();
        CreateMonitorSkinButton(i, this, dc, buttons[i].first,
                                buttons[i].second != nullptr ? caption.GetString() : nullptr, RGB(255, 255, 255));
    }
    closeButton.SetToolTipText(TranslateSkinText(L"Close"));
    title.Create(L"", WS_CHILD | WS_VISIBLE, CRect(7, 7, 80, 20), this, 0xFFFF);
    title.SetTextAndColor(TranslateSkinText(L"MonitorProject"), RGB(255, 255, 255));
    ReleaseDC(dc);

    taskList.InsertColumn(0, TranslateSkinText(L"Mission"), LVCFMT_CENTER, 100);
    taskList.InsertColumn(1, TranslateSkinText(L"running"), LVCFMT_CENTER, kRunningColumnWidth);
    taskList.listStyle = 6;
    planList.InsertColumn(0, TranslateSkinText(L"Project"), LVCFMT_CENTER, 100);
    planList.InsertColumn(1, TranslateSkinText(L"running"), LVCFMT_CENTER, kRunningColumnWidth);
    planList.listStyle = 7;
    taskList.ShowCutTextsInTips();
    planList.ShowCutTextsInTips();
    host->ColourLists(taskList, planList);
    return TRUE;
}

// Escape and Enter are swallowed, because CDialog would turn them into Cancel and OK, which end a
// dialog. Each message that passes through here also hides the right tool bar, so host must be set
// first.
BOOL CMonitorDlg::PreTranslateMessage(MSG* msg)
{
    host->HideRightToolBar();
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

// ---- layout and painting ----

void CMonitorDlg::SetPanelRegion(int extraHeight)
{
    // Starts empty and is put together from two crossing rectangles, which leave out a 10 by 10
    // square at each corner; the corners are then added from the skin bitmaps.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    if (framed) {
        AddRectToRegion(region, 0, 10, kFloatingWidth, kFloatingHeight - 10);
        AddRectToRegion(region, 10, 0, kFloatingWidth - 10, kFloatingHeight);
        AddCorners(region, kPieceTop, 0, 0);
        AddCorners(region, kPieceBottom, 2, kFloatingHeight - 11);
    } else {
        AddRectToRegion(region, 0, 10, kDockedWidth, extraHeight + 578);
        AddRectToRegion(region, 10, 0, kDockedWidth - 10, extraHeight + 588);
        AddCorners(region, kPieceBackground, 0, 0);
        AddCorners(region, kPieceMiddle, 2, extraHeight + 577);
    }
    // Windows owns the region after this call, so it must not be deleted or used again here.
    SetWindowRgn(region, TRUE);
}

void CMonitorDlg::LayoutPanel(int extraHeight)
{
    SetPanelRegion(extraHeight);
    // The buttons and ticks under the rights of now; the run menus' rebuild refills the lists.
    ApplyUserRights();
    CxSkinButton* buttons[] = {&taskButton, &planButton, &pauseButton, &importButton, &exportButton};
    if (framed) {
        title.ShowWindow(SW_SHOW);
        closeButton.ShowWindow(SW_SHOW);
        for (int i = 0; i < 5; ++i)
            buttons[i]->MoveWindow(18, 30 + 36 * i, 140, 28);
        taskList.MoveWindow(8, 224, 167, 137);
        // The task list ends at 224 + 137 = 361, where this one starts; this one ends at 498,
        // where the bottom piece of a panel 509 high begins.
        planList.MoveWindow(8, 361, 167, 137);
    } else {
        title.ShowWindow(SW_HIDE);
        closeButton.ShowWindow(SW_HIDE);
        for (int i = 0; i < 5; ++i)
            buttons[i]->MoveWindow(12, 7 + 36 * i, 140, 28);
        // Each list takes half of the extra height. With 100 the task list runs from 201 to 397
        // and the plan list from 401 to 597.
        const int half = extraHeight / 2;
        taskList.MoveWindow(0, 201, 167, half + 146);
        planList.MoveWindow(0, half + 351, 167, half + 146);
    }
    FitColumns(taskList);
    FitColumns(planList);
}

// The tick column as wide as its title, the names in all the room left; a name still too long
// shows whole in the tip under the mouse.
void CMonitorDlg::FitColumns(CProcessListCtrl& list)
{
    CHeaderCtrl* header = list.GetHeaderCtrl();
    if (header == nullptr || header->GetItemCount() < 2)
        return;
    wchar_t title[64] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = title;
    item.cchTextMax = 64;
    header->GetItem(1, &item);
    CClientDC dc(header);
    CFont* old = dc.SelectObject(header->GetFont());
    const int titleWidth = dc.GetTextExtent(title).cx;
    dc.SelectObject(old);
    // A title 30 wide gives 44 and keeps the 50; one 60 wide gives 74. This width is set before
    // column 0 takes what is left.
    list.SetColumnWidth(1, std::max(kRunningColumnWidth, titleWidth + kHeaderTextMargin));
    list.GiveRoomTo(0);
}

BOOL CMonitorDlg::OnEraseBkgnd(CDC*)
{
    // Claims the erasing as done, so no background flashes up before OnPaint draws the skin
    // pieces.
    return TRUE;
}

void CMonitorDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect window;
    GetWindowRect(&window);
    const int h = window.Height();
    if (framed) {
        DrawPiece(dc, kPieceBackground, 6, 23, 167, 201);
        // For a height of 509 this is 274 high and ends at 498, where the bottom piece starts and
        // the two side pieces end (23 + 475).
        DrawPiece(dc, kPieceMiddle, 6, 224, 167, h - 235, true);
        DrawPiece(dc, kPieceTop, 0, 0, 182, 23);
        DrawPiece(dc, kPieceBottom, 0, h - 11, 182, 11);
        DrawPiece(dc, kPieceLeft, 0, 23, 6, 475);
        DrawPiece(dc, kPieceRight, 173, 23, 9, 475);
    } else {
        DrawPiece(dc, kPieceBackground, 0, 0, 167, 201);
        DrawPiece(dc, kPieceMiddle, 0, 201, 167, h - 201, true);
    }
}

void CMonitorDlg::OnLButtonDown(UINT flags, CPoint point)
{
    if (framed) {
        CPoint screen = point;
        ClientToScreen(&screen);
        // Pretends the title bar was hit, so Windows drags the framed panel by its bare surface.
        // The message takes screen coordinates, and the call returns when the drag is over.
        SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
    }
    CDialog::OnLButtonDown(flags, point);
}

void CMonitorDlg::OnMove(int x, int y)
{
    Invalidate(TRUE);
    CDialog::OnMove(x, y);
}

// ---- lists ----

void CMonitorDlg::FillList(CProcessListCtrl& list, bool tasks)
{
    // NextTask and NextProject take no argument: the plan keeps the place of the walk, so the
    // entries are copied out first and the host is asked for more afterwards.
    XMLMonitorScheme& plan = host->MonitorPlan();
    std::vector<std::pair<std::uint32_t, std::string>> items;
    if (tasks) {
        for (XMLTask* task = plan.FirstTask(); task != nullptr && items.size() < kCollectLimit; task = plan.NextTask())
            items.emplace_back(task->id, std::string(FieldText(task->name)));
    } else {
        for (XMLProject* project = plan.FirstProject(); project != nullptr && items.size() < kCollectLimit;
             project = plan.NextProject())
            items.emplace_back(project->id, std::string(FieldText(project->name)));
    }
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const CString running = tasks ? host->RunningTaskName() : host->RunningPlanName();
    const UINT firstCommand = tasks ? kRunTaskFirstCommand : kRunPlanFirstCommand;
    const int enabled = host->MayUseRight(kRightMonitorProject) ? 1 : 0;
    int runningRow = -1;
    // An id of 0 (a file made elsewhere) is left out, as the toolbar's run menu leaves it out, so
    // that each row's command runs the entry at the same place there.
    std::erase_if(items, [](const auto& item) { return item.first == 0; });
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int row = static_cast<int>(i);
        const CString name(Utf8ToWide(items[i].second).c_str());
        CString text;
        text.Format(L"%u %s", items[i].first, name.GetString());
        list.InsertItem(row, text);
        // The command follows the row, not the id: ids 0, 3 and 7 leave 3 in row 0 with the first
        // command and 7 in row 1 with the next.
        list.SetItemData(row, firstCommand + static_cast<UINT>(row));
        // The running entry is known by its name. If two rows share that name, both are ticked and
        // the later one is scrolled to; an empty running name ticks none.
        const bool isRunning = !running.IsEmpty() && name == running;
        list.SetCheckCell(row, 1, isRunning ? 1 : 0);
        if (isRunning)
            runningRow = row;
        list.SetCheckCellEnabled(row, 1, enabled);
    }
    // The running row goes to the top once every row is there to scroll over.
    CRect label;
    // The row height is taken from row 0 or 1. With running row 12, top row 0 and rows 17 high the
    // list scrolls by 204.
    if (runningRow >= 0 && list.GetItemRect(std::min(runningRow, 1), &label, LVIR_LABEL))
        list.Scroll(CSize(0, (runningRow - list.GetTopIndex()) * label.Height()));
}

void CMonitorDlg::RefreshLists()
{
    taskList.DeleteAllRows();
    planList.DeleteAllRows();
    FillList(taskList, true);
    FillList(planList, false);
    // A scroll bar that came or went with the rows changed the room.
    FitColumns(taskList);
    FitColumns(planList);
}

void CMonitorDlg::SetPauseButton(int paused, int disable)
{
    pauseButton.SetCaption(TranslateSkinText(paused != 0 ? L"Resume" : L"Pause"));
    pauseButton.EnableWindow(disable == 0 ? TRUE : FALSE);
    pauseButton.Invalidate();
    RefreshLists();
}

void CMonitorDlg::ApplyUserRights()
{
    taskButton.EnableWindow(host->MayUseRight(kRightTask) ? TRUE : FALSE);
    planButton.EnableWindow(host->MayUseRight(kRightPlan) ? TRUE : FALSE);
    const BOOL files = host->MayUseRight(kRightImportExport) ? TRUE : FALSE;
    importButton.EnableWindow(files);
    exportButton.EnableWindow(files);
    host->RebuildRunMenus();
}

LRESULT CMonitorDlg::OnTaskCheck(WPARAM wParam, LPARAM)
{
    const int row = LOWORD(wParam);
    // The command is read from the row before the host acts, since the lists may be refilled
    // meanwhile. The rebuild follows whatever the host did, so the ticks come from its running
    // name and not from the click.
    host->OnRunTask(static_cast<UINT>(taskList.GetItemData(row)));
    host->RebuildRunMenus();
    return 0;
}

LRESULT CMonitorDlg::OnPlanCheck(WPARAM wParam, LPARAM)
{
    const int row = LOWORD(wParam);
    host->OnRunPlan(static_cast<UINT>(planList.GetItemData(row)));
    host->RebuildRunMenus();
    return 0;
}

void CMonitorDlg::OnButton(UINT id)
{
    switch (id) {
    case IDC_MONITOR_TASK:
        host->OnTaskEditor();
        break;
    case IDC_MONITOR_PLAN:
        host->OnPlanEditor();
        break;
    case IDC_MONITOR_PAUSE:
        host->OnPauseResume();
        break;
    case IDC_MONITOR_IMPORT:
        host->OnImportPlanFile();
        break;
    case IDC_MONITOR_EXPORT:
        host->OnExportPlanFile();
        break;
    case IDC_MONITOR_CLOSE:
        // Only hidden: the window and its lists stay, so the panel can be shown again without
        // another Create.
        ShowWindow(SW_HIDE);
        break;
    default:
        break;
    }
}
