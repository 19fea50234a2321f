/*
 * Runs the alarm centre window, a modeless dialog that closing hides rather than destroys.
 * OnInitDialog attaches the controls, then makes columns, colours, skin buttons and menus, in that
 * order. Showing the window on an alarm goes through ResetView, which brings the tree and the
 * lists up to date, because device list changes refill them only while the window is visible.
 * PreTranslateMessage sees input before the child controls and moves the hover tool bar and the
 * arming switch. The skin buttons sit in an array indexed by their entry in the skin table.
 * OnDestroy stops the timers and sends the decoder commands still queued.
 */
#include "AlarmDlg.h"

#include "alarm/engine/dialogs/AlarmDialogCommon.h"

#include "alarm/centre/AlarmSkin.h"
#include "alarm/centre/RelateWndToolDlg.h"
#include "alarm/centre/SaveToConfig.h"
#include "alarm/centre/SendCDSDlg.h"
#include "alarm/engine/AlarmEngine.h"
#include "model/OrganizationCache.h"
#include "skin/OperatorDialogs.h"
#include "devices/OrganizationTreeFill.h"
#include "win/Controls.h"
#include "win/Handles.h"
#include "win/Menus.h"

#include <algorithm>
#include <cstring>

namespace {

// Rights bytes of the user-rights record.
constexpr int kRightAlarmGlobal = 12;
constexpr int kRightAlarmRelate = 13;
constexpr int kRightAlarmTask = 15;
constexpr int kRightAlarmPlan = 16;
constexpr int kRightAlarmInputOutput = 17;

// Entries of the skin button table in creation order: entry 30 is never created and "iDmsDev"
// (46) comes before "ExVideo" (35).
constexpr int kCreationOrder[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                  16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 32,
                                  33, 34, 46, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 47};

// Caption and tip are keys for Translate, and either may be null. An entry without a line here,
// such as 28, is made with an empty caption and no tip.
struct ButtonText {
    int entry;
    const wchar_t* caption;
    const wchar_t* tip;
};
constexpr ButtonText kButtonTexts[] = {
    {3, L"AlarmConfig", nullptr},    {4, nullptr, L"AlarmTask"},     {5, nullptr, L"AlarmPlan"},
    {6, nullptr, L"SaveToConfig"},   {7, L"RelateConfig", nullptr},  {8, nullptr, L"AlarmGlobal"},
    {9, nullptr, L"AlarmRelate"},    {10, nullptr, L"AlarmStopAll"}, {11, L"View", nullptr},
    {12, nullptr, L"ByTree"},        {13, nullptr, L"ByName"},       {14, nullptr, L"ByState"},
    {15, L"ConfigManage", nullptr},  {16, nullptr, L"Import"},       {17, nullptr, L"Export"},
    {18, L"AllInfo", nullptr},       {19, L"RelateInfo", nullptr},   {20, L"Detect", nullptr},
    {21, L"Cover", nullptr},         {22, L"Lose", nullptr},         {23, L"External", nullptr},
    {24, L"Host", nullptr},          {25, L"Disconnect", nullptr},   {26, L"AlarmOK", nullptr},
    {27, L"AllAlarmOK", nullptr},    {29, L"DeviceList", nullptr},   {31, L"AlarmConfigList", nullptr},
    {32, L"AlarmPlanList", nullptr}, {33, nullptr, L"NormalDevice"}, {34, nullptr, L"HostDevice"},
    {35, nullptr, L"ExVideo"},       {36, nullptr, L"ExVideo"},      {37, nullptr, L"InfoNormal"},
    {38, nullptr, L"InfoLarge"},     {39, L"SendCDS", nullptr},      {40, L"FirstPage", nullptr},
    {41, L"UpPage", nullptr},        {42, L"DownPage", nullptr},     {43, L"LastPage", nullptr},
    {44, nullptr, L"ExVideo"},       {45, nullptr, L"ExVideo"},      {46, nullptr, L"iDmsDev"},
    {47, nullptr, L"Show Switch"},
};

// The 24 icons of the device information list, image index 0 first.
constexpr UINT kDeviceInfoIcons[] = {1005, 1019, 150, 157, 162, 163, 164, 149, 160, 161, 168, 172,
                                     174,  170,  1006, 1028, 167, 169, 171, 173, 190, 191, 194, 193};

// The keys go by position in the sub-menu, so their order has to follow the menu resource.
struct MenuTexts {
    CMenu* menu;
    int subMenu;
    std::vector<const wchar_t*> keys;
};

}  // namespace

// The separators keep numbers from running together: channel 1 kind 12 ends in "|1|12", channel 11
// kind 2 in "|11|2".
CString MakeSourceKey(const char* sourceId, int channel, int kind)
{
    CString id(sourceId);
    CString key;
    key.Format(L"%s|%d|%d", id.GetString(), channel, kind);
    return key;
}

// Copies the id into a block and returns the copy. The blocks stay where they are when the vector
// of them grows, so the pointer holds until Clear lets the space be written again.
const char* tagSourceIds::Add(const char* id)
{
    // An id of kSourceIdSize characters or more is cut, and strnlen reads no further than that
    // limit when no zero comes.
    const std::size_t length = strnlen(id, kSourceIdSize - 1);
    // An id is not split over two blocks: when it does not fit with its zero, the rest of the
    // block is left unused.
    if (blocks.empty() || used + length + 1 > kBlock) {
        if (!blocks.empty())
            ++current;
        // After a Clear the blocks that follow exist already and are used again; a new one is made
        // only past the last.
        if (current == blocks.size())
            blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
        used = 0;
    }
    char* kept = blocks[current].get() + used;
    std::memcpy(kept, id, length);
    kept[length] = '\0';
    used += length + 1;
    return kept;
}

// Pointers from Add must be dropped before this, since the next ids are written over the old ones.
void tagSourceIds::Clear()
{
    // The blocks are kept for the next entries: their pages are in already.
    current = 0;
    used = 0;
}

// Several menus carry ids of their own for the same command, so one handler appears under more
// than one id. The arming switch's 1181 comes back here through the device list's OnArmingSwitch,
// as the switch is the list's child.
BEGIN_MESSAGE_MAP(CAlarmDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_WINDOWPOSCHANGED()
    ON_MESSAGE(WM_ALARM_DEVICE_LIST_CHANGED, &CAlarmDlg::OnDeviceListChanged)
    ON_BN_CLICKED(1098, &CAlarmDlg::OnCloseButton)
    ON_BN_CLICKED(1099, &CAlarmDlg::OnHideButton)
    ON_BN_CLICKED(1100, &CAlarmDlg::OnEnlargeButton)
    ON_COMMAND_RANGE(1199, 1202, &CAlarmDlg::OnPanelButton)
    ON_BN_CLICKED(1197, &CAlarmDlg::OnNormalDeviceTab)
    ON_BN_CLICKED(1198, &CAlarmDlg::OnHostDeviceTab)
    ON_BN_CLICKED(5073, &CAlarmDlg::OnIdmsDeviceTab)
    ON_COMMAND(ID_ALARM_BY_TREE, &CAlarmDlg::OnOrderByTree)
    ON_COMMAND(ID_ALARM_BY_NAME, &CAlarmDlg::OnOrderByName)
    ON_COMMAND(ID_ALARM_BY_STATE, &CAlarmDlg::OnOrderByState)
    ON_BN_CLICKED(5676, &CAlarmDlg::OnToggleArmedOnlyView)
    ON_COMMAND_RANGE(1173, 1180, &CAlarmDlg::OnFilterTab)
    ON_COMMAND_RANGE(1187, 1189, &CAlarmDlg::OnOrderButton)
    ON_COMMAND_RANGE(1205, 1206, &CAlarmDlg::OnInfoButton)
    ON_COMMAND_RANGE(3000, 3032, &CAlarmDlg::OnIgnoredCommand)
    ON_NOTIFY(NM_CLICK, IDC_ALARM_TREE, &CAlarmDlg::OnTreeClick)
    ON_NOTIFY(TVN_GETINFOTIPW, IDC_ALARM_TREE, &CAlarmDlg::OnTreeInfoTip)
    ON_NOTIFY(TVN_ITEMEXPANDINGW, IDC_ALARM_TREE, &CAlarmDlg::OnTreeExpanding)
    ON_NOTIFY(TVN_PLACEROWSLATER, IDC_ALARM_TREE, &CAlarmDlg::OnTreePlaceRowsLater)
    ON_NOTIFY(NM_DBLCLK, IDC_ALARM_LIST, &CAlarmDlg::OnAlarmListDblClk)
    ON_MESSAGE(WM_PLIST_CHECK_QUERY, &CAlarmDlg::OnListCheckQuery)
    ON_MESSAGE(WM_PLIST_CHECK_CHANGED, &CAlarmDlg::OnListCheckChanged)
    ON_MESSAGE(WM_PLIST_CLICK_DONE, &CAlarmDlg::OnListClickDone)
    ON_BN_CLICKED(1105, &CAlarmDlg::OnStopAllButton)
    ON_COMMAND_RANGE(1101, 1104, &CAlarmDlg::OnConfigButton)
    ON_BN_CLICKED(1186, &CAlarmDlg::OnSaveToConfig)
    ON_COMMAND(ID_ALARM_SAVE_TO_CONFIG, &CAlarmDlg::OnSaveToConfig)
    ON_NOTIFY(NM_CLICK, IDC_ALARM_DEVICE_INFO, &CAlarmDlg::OnDeviceListClick)
    ON_NOTIFY(NM_RCLICK, IDC_ALARM_DEVICE_INFO, &CAlarmDlg::OnDeviceListRightClick)
    ON_NOTIFY(NM_RCLICK, IDC_ALARM_TREE, &CAlarmDlg::OnTreeRightClick)
    ON_BN_CLICKED(1181, &CAlarmDlg::ToggleRowAtCursor)
    ON_COMMAND_RANGE(32828, 32829, &CAlarmDlg::OnDefendCommand)
    ON_COMMAND(32801, &CAlarmDlg::OnRelatePre)
    ON_COMMAND(32830, &CAlarmDlg::OnRelatePre)
    ON_COMMAND(32859, &CAlarmDlg::OnRelatePre)
    ON_COMMAND(32841, &CAlarmDlg::OnDeviceRelatePre)
    ON_COMMAND(32840, &CAlarmDlg::OnHostRelatePre)
    ON_COMMAND(32852, &CAlarmDlg::OnHostRelatePre)
    ON_COMMAND(32824, &CAlarmDlg::OnConfigRelate)
    ON_COMMAND_RANGE(32825, 32826, &CAlarmDlg::OnConfigRelateCommand)
    ON_COMMAND(32839, &CAlarmDlg::OnConfigRelate)
    ON_COMMAND(32855, &CAlarmDlg::OnConfigRelate)
    ON_COMMAND(32818, &CAlarmDlg::OnClearHost)
    ON_COMMAND(32853, &CAlarmDlg::OnClearHost)
    ON_COMMAND_RANGE(1167, 1172, &CAlarmDlg::OnTreeAlarmCommand)
    ON_COMMAND_RANGE(5074, 5099, &CAlarmDlg::OnTreeIDmsKindArm)
    ON_COMMAND(32848, &CAlarmDlg::OnIDmsLinkagePreviewAll)
    ON_COMMAND(32849, &CAlarmDlg::OnIDmsDefend)
    ON_COMMAND(32850, &CAlarmDlg::OnIDmsRelateConfigAll)
    ON_COMMAND(32851, &CAlarmDlg::OnIDmsRelateConfig)
    ON_COMMAND(32854, &CAlarmDlg::OnHostTileDefend)
    ON_COMMAND(32858, &CAlarmDlg::OnShowIDmsAlarmInfo)
    ON_BN_CLICKED(5071, &CAlarmDlg::OnBoardViewOn)
    ON_BN_CLICKED(5072, &CAlarmDlg::OnBoardViewOff)
    ON_COMMAND_RANGE(5067, 5070, &CAlarmDlg::OnBoardPageButton)
    END_MESSAGE_MAP()

    CAlarmDlg::CAlarmDlg(IAlarmCentreHost& host, ITaskStepSink* taskSteps)
        : logBook(host), host(host), taskSteps(taskSteps)
    {
        // A negative height asks for the height of the characters, not of the line cell: 16 pixels
        // are 12 points at 96 dpi.
        LOGFONTW face{};
        face.lfHeight = -16;  // 12 points
        wcscpy(face.lfFaceName, L"MS Shell Dlg");
        font.CreateFontIndirect(&face);
        detailBrush.CreateSolidBrush(RGB(0x34, 0x34, 0x34));
        captionBrush.CreateSolidBrush(RGB(0x1B, 0x1B, 0x1B));
        // The primary screen's size gives OnPaint a frame to draw from the first paint on.
        frameRect = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

CAlarmDlg::~CAlarmDlg()
{
    // Open occurrences are written as they stand; their line is complete only with an end and a
    // confirmation.
    logBook.FlushAlarmLog();
    SaveIDmsAlarmRecords();
}

BOOL CAlarmDlg::Create(CWnd* parent)
{
    // Modeless: OnInitDialog has run by the time this returns, and the caller's message loop
    // serves the window.
    return CDialog::Create(IDD_ALARM_CENTRE, parent);
}

// The skin table and the button array run in step, so the index found in one serves the other.
// Returns null for an id the table lacks. A button found may still have no window, as entry 30 is
// not created, so callers test its handle too.
CxSkinButton* CAlarmDlg::Button(UINT id)
{
    const SkinTable& table = AlarmSkinTable();
    for (std::size_t i = 0; i < table.entries.size(); ++i)
        if (table.entries[i].controlId == id)
            return &buttons[i];
    return nullptr;
}

// Attaches the member objects to the dialog's controls. CDialog::OnInitDialog brings it about, so
// the lists and the tree have no window before that call.
void CAlarmDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ALARM_DEVICE_INFO, deviceInfoList);
    DDX_Control(dx, IDC_ALARM_LIST, alarmList);
    DDX_Control(dx, IDC_ALARM_TASK_LIST, taskList);
    DDX_Control(dx, IDC_ALARM_TREE, tree);
    DDX_Control(dx, IDC_ALARM_PLAN_LIST, planList);
    DDX_Control(dx, IDC_ALARM_VIDEO_GRID, videoGrid);
}

BOOL CAlarmDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The video panes' tool bar, hidden until the mouse is over the panes' bottom band.
    auto toolBar = std::make_unique<CRelateWndToolDlg>(host);
    // Kept only when its window was made; FollowMouseForToolBar takes a null tool bar as none.
    if (toolBar->Create(this))
        relateToolBar = std::move(toolBar);
    SetWindowText(host.Translate(L"AlarmCenter"));
    SetFont(&font, FALSE);
    // The template's captions of the lists are keys, like every text the window shows.
    for (int id : {1086, 1088, 1089})
        if (CWnd* caption = GetDlgItem(id)) {
            CString key;
            caption->GetWindowText(key);
            caption->SetWindowText(host.Translate(key));
        }

    if (CImageList* icons = host.DeviceTreeIcons())
        tree.SetImageList(icons, TVSIL_NORMAL);

    alarmMenuBar.CreateMenu();
    CMenu alarmPopup;
    alarmPopup.CreatePopupMenu();
    // Detach hands the popup to the menu bar, which destroys it with itself. Without it the local
    // CMenu would destroy the popup at the end of this method.
    alarmMenuBar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(alarmPopup.Detach()), L"&ALARM");
    fileMenuBar.CreateMenu();
    CMenu filePopup;
    filePopup.CreatePopupMenu();
    filePopup.AppendMenu(MF_STRING, 10014, host.Translate(L"AlarmOK"));
    fileMenuBar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(filePopup.Detach()), L"&File");

    InsertColumns();
    // The list passes its parent window, which has to be this dialog for the cast to hold.
    alarmList.onDoubleClick = [](CWnd* parent) { static_cast<CAlarmDlg*>(parent)->OnAlarmListDoubleClick(); };
    deviceInfoImages.Create(16, 16, ILC_COLORDDB | ILC_MASK, 1, 1);
    for (UINT id : kDeviceInfoIcons) {
        HICON icon = ::LoadIconW(GetModuleHandleForResources(), MAKEINTRESOURCEW(id));
        // A missing icon keeps its place, so that the later indexes still name their marks.
        if (icon == nullptr || deviceInfoImages.Add(icon) < 0)
            deviceInfoImages.SetImageCount(static_cast<UINT>(deviceInfoImages.GetImageCount() + 1));
    }
    deviceInfoList.SetImageList(&deviceInfoImages, LVSIL_SMALL);
    deviceInfoList.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES);
    deviceInfoList.cellTip = [this](int row, int column) { return GetDeviceInfoCellTip(row, column); };
    // Both callbacks keep this pointer. The list is a member of the dialog, so they do not outlive
    // it.
    deviceInfoList.askCells = [this](int group) { AskGroupCells(group); };

    listsMenu.LoadMenu(IDM_ALARM_LISTS);
    ReadColours();
    // Comes after the controls are attached, since entry 28 is made as a child of the device
    // information list.
    CreateSkinButtons();
    videoMenu.LoadMenu(IDM_ALARM_VIDEO);
    InitVideoGrid();
    hostButtonMenu.LoadMenu(IDM_ALARM_HOST_BUTTON);
    idmsChannelMenu.LoadMenu(IDM_ALARM_IDMS_CHANNEL);
    // Needs the three menus loaded above; a menu without the expected sub-menu is passed over.
    TranslateMenus();
    // Covers a window that is visible already; one shown later gets this timer from
    // OnWindowPosChanged.
    if (IsWindowVisible())
        SetTimer(3, 1000, nullptr);
    return TRUE;
}

void CAlarmDlg::InsertColumns()
{
    alarmList.SetExtendedStyle(alarmList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // The widths add up to 700 pixels, so a column made wider has to take its pixels from another.
    const struct {
        const wchar_t* key;
        int width;
        // The time and the status wider than laid out, for their bold face ("Unconfirmed" whole);
        // the description gives the pixels up.
    } alarmColumns[] = {{L"NO.", 40}, {L"flag", 40}, {L"time", 150}, {L"Status", 84}, {L"Event Description", 386}};
    for (int i = 0; i < 5; ++i)
        alarmList.InsertColumn(i, host.Translate(alarmColumns[i].key), LVCFMT_CENTER, alarmColumns[i].width);
    // The description takes the list's whole width left; a longer one shows whole in a tip.
    alarmList.GiveRoomTo(4);
    taskList.InsertColumn(0, host.Translate(L"AlarmArea"), LVCFMT_CENTER, 140);
    taskList.InsertColumn(1, host.Translate(L"Show"), LVCFMT_CENTER, 50);
    taskList.InsertColumn(2, host.Translate(L"AlarmArm"), LVCFMT_CENTER, 50);
    planList.InsertColumn(0, host.Translate(L"ArmPlan"), LVCFMT_CENTER, 190);
    planList.InsertColumn(1, host.Translate(L"running"), LVCFMT_CENTER, 50);
    taskList.listStyle = 2;
    planList.listStyle = 2;
    taskList.header.SetItemsOwnerDraw();
    planList.header.SetItemsOwnerDraw();
    // Wider than laid out: a device's name beside its icon.
    deviceInfoList.InsertColumn(0, host.Translate(L"Devicelist"), LVCFMT_LEFT, 130);
    deviceInfoList.InsertColumn(1, host.Translate(L"Type"), LVCFMT_LEFT, 130);
    // Channel n stands in column n + 1, after name and type: channel 1 in column 2, channel 32 in
    // column 33. That makes 34 columns, which must agree with kColumns of the list.
    for (int n = 1; n <= 32; ++n) {
        CString number;
        number.Format(L"%d", n);
        // The last sixteen channels get wider columns, 40 pixels against 30.
        deviceInfoList.InsertColumn(n + 1, number, LVCFMT_CENTER, n <= 16 ? 30 : 40);
    }
}

void CAlarmDlg::ReadColours()
{
    // The same colour is kept as three separate bytes and also set as the tree's background.
    const COLORREF treeBack = host.AlarmColour(L"AlarmTreeCtrlBK", RGB(0x1B, 0x1B, 0x1B));
    treeColour[0] = GetRValue(treeBack);
    treeColour[1] = GetGValue(treeBack);
    treeColour[2] = GetBValue(treeBack);
    tree.SetBkColor(treeBack);
    tree.SetTextColor(host.AlarmColour(L"AlarmTreeCtrlTextColor", RGB(255, 255, 255)));
    // Each row names its six keys in one fixed order, because the loop below picks them by index.
    const struct {
        CProcessListCtrl* list;
        const wchar_t* keys[6];  // back, text back, text, cell border, cell back, cell text
    } processLists[] = {
        {&planList,
         {L"AlarmPlanInfoListCtrlBK", L"AlarmPlanInfoListCtrlTextBK", L"AlarmPlanInfoListCtrlTextColor",
          L"AlarmPlanInfoListCtrlCellBorderColor", L"AlarmPlanInfoListCtrlCellBK", L"AlarmPlanInfoListCtrlCellText"}},
        {&taskList,
         {L"AlarmConfigInfoListCtrlBK", L"AlarmConfigInfoListCtrlTextBK", L"AlarmConfigInfoListCtrlTextColor",
          L"AlarmConfigInfoListCtrlCellBorderColor", L"AlarmConfigInfoListCtrlCellBK",
          L"AlarmConfigInfoListCtrlCellText"}},
    };
    for (const auto& p : processLists) {
        p.list->SetBkColor(host.AlarmColour(p.keys[0], RGB(0x1B, 0x1B, 0x1B)));
        p.list->SetTextBkColor(host.AlarmColour(p.keys[1], RGB(0x1B, 0x1B, 0x1B)));
        p.list->SetTextColor(host.AlarmColour(p.keys[2], RGB(255, 255, 255)));
        p.list->gridColor = host.AlarmColour(p.keys[3], RGB(0x50, 0x50, 0x50));
        p.list->backColor = host.AlarmColour(p.keys[4], RGB(0x24, 0x2C, 0x38));
        p.list->textColor = host.AlarmColour(p.keys[5], RGB(255, 255, 255));
    }
    alarmList.SetBkColor(host.AlarmColour(L"AlarmInfoListCtrlBK", RGB(0x34, 0x34, 0x34)));
    alarmList.SetTextBkColor(host.AlarmColour(L"AlarmInfoListCtrlTextBK", RGB(0x34, 0x34, 0x34)));
    deviceInfoList.SetBkColor(host.AlarmColour(L"AlarmDeviceInfoListCtrlBK", RGB(0x1B, 0x1B, 0x1B)));
    deviceInfoList.SetTextBkColor(host.AlarmColour(L"AlarmDeviceInfoListCtrlTextBK", RGB(0x1B, 0x1B, 0x1B)));
    deviceInfoList.SetTextColor(host.AlarmColour(L"AlarmDeviceInfoListCtrlTextColor", RGB(255, 255, 255)));
}

void CAlarmDlg::CreateSkinButtons()
{
    CClientDC dc(this);
    for (int entry : kCreationOrder) {
        CString caption;
        const wchar_t* tip = nullptr;
        // The text table has gaps and its own order, so the entry is looked up by number and not
        // used as an index.
        for (const ButtonText& text : kButtonTexts)
            if (text.entry == entry) {
                if (text.caption != nullptr)
                    caption = host.Translate(text.caption);
                tip = text.tip;
            }
        // The switch is the device list's child so that it can lie over the list's cells in their
        // coordinates. Its clicks go to the list first, which passes them on.
        CWnd* parent = entry == 28 ? static_cast<CWnd*>(&deviceInfoList) : this;
        CreateAlarmSkinButton(entry, parent, &dc, &buttons[static_cast<std::size_t>(entry)], caption,
                              RGB(255, 255, 255));
        if (tip != nullptr)
            buttons[static_cast<std::size_t>(entry)].SetToolTipText(host.Translate(tip));
    }
    // Hidden until ShowSwitchOverCell finds the mouse over a type cell that can be switched.
    buttons[28].ShowWindow(SW_HIDE);
    buttons[46].EnableWindow(host.IDmsOption() != 0);
    buttons[39].ShowWindow(SW_HIDE);
}

void CAlarmDlg::TranslateMenus()
{
    const MenuTexts texts[] = {
        {&listsMenu, 0, {L"SaveToConfig", L"Order"}},
        {&listsMenu, 1, {L"RelatePre", L"Linkage", L"ConfigRelate"}},
        {&listsMenu, 2, {L"RelatePre", L"ClearHost", L"ConfigRelate"}},
        {&listsMenu, 3, {L"RelatePre", L"ConfigRelate"}},
        {&listsMenu, 4, {L"Linkage"}},
        {&listsMenu, 5, {L"RelatePre", L"ConfigRelate"}},
        {&hostButtonMenu, 0, {L"RelatePre", L"Linkage", L"ClearHost", L"ConfigRelate"}},
        {&idmsChannelMenu, 0,
         {L"DisRelatePre", L"iDmsRelatePre", L"Linkage", L"DisRelateConfig", L"iDmsRelateConfig", L"AlarmDetailInfo"}},
    };
    for (const MenuTexts& t : texts) {
        CMenu* sub = t.menu->GetSubMenu(t.subMenu);
        if (sub == nullptr)
            continue;
        const int count = sub->GetMenuItemCount();
        for (int position = 0; position < count; ++position) {
            // Items past the keys get an empty text. In sub-menu 4, with the one key "Linkage",
            // position 0 is named and any later item would be blanked. Separators count as
            // positions.
            const CString text = position < static_cast<int>(t.keys.size()) ? host.Translate(t.keys[position]) : CString();
            // An item that opens a sub-menu keeps it: only its text changes.
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_STRING;
            // The system copies the text while setting it, so the local string may go at the end
            // of each pass.
            info.dwTypeData = const_cast<LPWSTR>(text.GetString());
            ::SetMenuItemInfoW(sub->GetSafeHmenu(), static_cast<UINT>(position), TRUE, &info);
        }
    }
    // The order choices are one level deeper, in the sub-menu at position 1 of the first list
    // menu. Both levels are tested, as either may be absent.
    if (CMenu* order = listsMenu.GetSubMenu(0) != nullptr ? listsMenu.GetSubMenu(0)->GetSubMenu(1) : nullptr) {
        const wchar_t* keys[] = {L"ByTree", L"ByName", L"ByState"};
        for (int position = 0; position < 3; ++position) {
            const CString text = host.Translate(keys[position]);
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_STRING;
            info.dwTypeData = const_cast<LPWSTR>(text.GetString());
            ::SetMenuItemInfoW(order->GetSafeHmenu(), static_cast<UINT>(position), TRUE, &info);
        }
    }
}

void CAlarmDlg::OnPaint()
{
    CPaintDC dc(this);
    PaintAlarmSkinFrame(&dc, enlarged != 0, frameRect);
}

// Reports the background as erased, because OnPaint draws the frame itself; erasing before it
// would flicker.
BOOL CAlarmDlg::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

// Windows uses the returned brush after this returns and does not free it, so the brushes are
// members or stock objects.
HBRUSH CAlarmDlg::OnCtlColor(CDC* dc, CWnd* window, UINT kind)
{
    HBRUSH brush = CDialog::OnCtlColor(dc, window, kind);
    if (window == nullptr)
        return brush;
    const int id = window->GetDlgCtrlID();
    // Tested before the kind, so that the detail box gets its own brush whatever kind it reports.
    if (id == IDC_ALARM_DETAIL) {
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(255, 255, 255));
        return static_cast<HBRUSH>(detailBrush.GetSafeHandle());
    }
    if (kind == CTLCOLOR_STATIC) {
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(255, 255, 255));
        if (id == IDC_ALARM_DEVICE_INFO_CAPTION)
            return static_cast<HBRUSH>(captionBrush.GetSafeHandle());
        // The null brush paints nothing, so the skin frame shows through behind a caption.
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    return brush;
}

// Passes the press off as one on a title bar, so Windows drags the window by any free spot of it.
// An enlarged window stays where it is.
void CAlarmDlg::OnLButtonDown(UINT flags, CPoint point)
{
    if (enlarged == 0)
        SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    CDialog::OnLButtonDown(flags, point);
}

void CAlarmDlg::OnLButtonDblClk(UINT flags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    // Stands for a title bar: the top 30 pixels without the rightmost 400. In a client area 1024
    // wide, x from 0 to 623 counts.
    const CRect band(client.left, client.top, client.right - 400, client.top + 30);
    if (band.PtInRect(point))
        OnEnlargeButton();
    CDialog::OnLButtonDblClk(flags, point);
}

void CAlarmDlg::KeepOperatorDialogsAbove()
{
    // The dialogs the operator has open go back over the window, in their order, so that his edits
    // and the clicks he aims at them stay his.
    const HWND self = GetSafeHwnd();
    // GW_HWNDFIRST starts at the top of the z-order, so the dialogs are gathered from the topmost
    // down.
    std::vector<HWND> dialogs;
    for (HWND window = ::GetWindow(self, GW_HWNDFIRST); window != nullptr; window = ::GetWindow(window, GW_HWNDNEXT))
        if (window != self && IsOperatorDialog(window))
            dialogs.push_back(window);
    // Raised from the lowest to the topmost, each over the one before, which restores their order.
    // With A above B, B is raised first and A then lands on it.
    for (auto dialog = dialogs.rbegin(); dialog != dialogs.rend(); ++dialog)
        ::SetWindowPos(*dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CAlarmDlg::PopUpOnAlarm()
{
    // Already shown, it keeps its place, size and view; only what covers it gives way, but for the
    // operator's dialogs. The focus stays where the operator works.
    if (shown != 0) {
        SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        KeepOperatorDialogsAbove();
        return;
    }
    // These sizes stand when a monitor is found or the main view is full screen; otherwise the
    // main view's rectangle replaces them.
    RECT monitor{};
    int x = 0, y = 0, width = 1024, height = 768;
    // The setting less one is the index asked for, so 1 means index 0. On a 1920 by 1080 monitor
    // at the origin the window goes to 448, 156.
    if (host.MonitorRect(host.AlarmCentreMonitor() - 1, monitor)) {
        x = monitor.left + (monitor.right - monitor.left - 1024) / 2;
        y = monitor.top + (monitor.bottom - monitor.top - 768) / 2;
    } else {
        RECT main{};
        bool fullScreen = false;
        // Without such a monitor the main view decides: full screen, the window is centred on the
        // primary screen, and otherwise it covers the main view exactly.
        host.MainViewRect(main, fullScreen);
        if (fullScreen) {
            x = (::GetSystemMetrics(SM_CXSCREEN) - 1024) / 2;
            y = (::GetSystemMetrics(SM_CYSCREEN) - 768) / 2;
        } else {
            x = main.left;
            y = main.top;
            width = main.right - main.left;
            height = main.bottom - main.top;
        }
    }
    // Raised without taking the focus; the operator's dialogs, now covered, are put back above by
    // the next call.
    SetWindowPos(&CWnd::wndTop, x, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    KeepOperatorDialogsAbove();
    shown = 1;
    poppedUp = 1;
    // Needed at each new show, because the tree and the device list were not kept up while the
    // window was hidden.
    ResetView();
}

// Puts the window in its starting view: the filter goes first, then the contents are renewed, and
// the layout and both panels come last, over contents that are current.
void CAlarmDlg::ResetView()
{
    shown = 1;
    alarmFilter = 0;
    FilterAlarmList(0);
    ReloadTasksAndPlans();
    MakeTreeAndListCurrent();
    LayoutWindow(1024, 768);
    ShowLeftPanel();
    ShowRightPanel();
}

// Unlike OnClose, leaves poppedUp, the order and the panel choices as they are.
void CAlarmDlg::OnHideButton()
{
    enlarged = 0;
    shown = 0;
    GetWindowRect(&savedRect);
    ShowWindow(SW_HIDE);
}

void CAlarmDlg::OnCloseButton()
{
    enlarged = 0;
    // Posted, so that the button's own click handling is over before the window closes.
    PostMessage(WM_CLOSE);
}

// The base class is not called: closing hides the window and keeps it, with its controls, for the
// next show. The order and panel choices go back to their starting values.
void CAlarmDlg::OnClose()
{
    shown = 0;
    poppedUp = 0;
    order = 0;
    panelMode = 0;
    kindView = 0;
    largeInfo = 0;
    GetWindowRect(&savedRect);
    ShowWindow(SW_HIDE);
}

void CAlarmDlg::OnDestroy()
{
    DestroyTiles();
    CDialog::OnDestroy();
    KillTimer(1);
    KillTimer(2);
    KillTimer(3);
    // The decoder commands still waiting go at once: a camera is not left on the wall.
    KillTimer(kDecoderTimer);
    decoderResting = false;
    while (!decoderQueue.empty()) {
        // Taken off the queue before it is sent, so the loop ends in any case. With no Corvex to
        // send to, or with an empty text, the command is dropped.
        tagDecoderCommand command = std::move(decoderQueue.front());
        decoderQueue.pop_front();
        if (ICorvex* corvex = host.Corvex(); corvex != nullptr && !command.text.empty())
            corvex->SendDecoderText(command.decoderId.c_str(), command.text.c_str());
    }
}

// The map routes the ids 3000 to 3032 here, where they end without effect.
void CAlarmDlg::OnIgnoredCommand(UINT) {}

// Called for queued messages before they reach the control they are meant for. Returning TRUE
// swallows the message; the mouse and wheel branches only look on and let it continue.
BOOL CAlarmDlg::PreTranslateMessage(MSG* message)
{
    if (message->message == WM_KEYDOWN) {
        // Enter would otherwise press the dialog's default button.
        if (message->wParam == VK_RETURN)
            return TRUE;
        // The arrow keys are kept from these three lists, so their selection does not move by
        // keyboard.
        if ((message->wParam == VK_UP || message->wParam == VK_DOWN) &&
            (message->hwnd == alarmList.GetSafeHwnd() || message->hwnd == taskList.GetSafeHwnd() ||
             message->hwnd == planList.GetSafeHwnd()))
            return TRUE;
        // Escape ends the enlarged view and is swallowed in either case, since the dialog would
        // otherwise take it as Cancel.
        if (message->wParam == VK_ESCAPE) {
            if (enlarged != 0)
                OnEnlargeButton();
            return TRUE;
        }
    }
    if (message->message == WM_MOUSEWHEEL) {
        // The switch was placed over one row; once the list scrolls it would lie over another.
        if (buttons[28].GetSafeHwnd() != nullptr)
            buttons[28].SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        if (wheelTimer != 0)
            KillTimer(2);
        // Started afresh with each wheel message, so OnWheelTimer runs 100 ms after the last one
        // and not during the scrolling.
        wheelTimer = SetTimer(2, 100, nullptr);
    }
    if (message->message == WM_MOUSEMOVE) {
        FollowMouseForToolBar(message->pt);
        ShowSwitchOverCell(*message);
    }
    return CDialog::PreTranslateMessage(message);
}

void CAlarmDlg::FollowMouseForToolBar(POINT cursor)
{
    if (relateToolBar == nullptr || relateToolBar->GetSafeHwnd() == nullptr || videoGrid.GetSafeHwnd() == nullptr ||
        !videoGrid.IsWindowVisible())
        return;
    CRect grid;
    videoGrid.GetWindowRect(&grid);
    CRect bar;
    relateToolBar->GetWindowRect(&bar);
    // Cuts the panes' rectangle down to a band at the bottom, as high as the tool bar: with the
    // bottom at 700 and a bar of 30, the band starts at 670. All rectangles and the cursor are in
    // screen coordinates.
    grid.top = grid.bottom - bar.Height();
    const bool inBand = grid.PtInRect(cursor) != FALSE;
    // Runs for every mouse move, so it leaves when the bar is already shown or hidden as wanted.
    if (inBand == (relateToolBar->IsWindowVisible() != FALSE))
        return;
    // Above the panes it lies over, so that it takes the clicks.
    if (inBand)
        relateToolBar->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0,
                                    SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    else
        relateToolBar->ShowWindow(SW_HIDE);
}

// Lays the one switch button over the type cell under the mouse, with a caption for that row, and
// hides it where the row has nothing to switch.
void CAlarmDlg::ShowSwitchOverCell(const MSG& message)
{
    CxSkinButton& switchButton = buttons[28];
    if (switchButton.GetSafeHwnd() == nullptr || deviceInfoList.GetSafeHwnd() == nullptr)
        return;
    if (message.hwnd != deviceInfoList.GetSafeHwnd()) {
        // Over the switch itself the list gets no moves. Hiding the switch here would uncover the
        // cell, which would show it again at the next move.
        if (message.hwnd == switchButton.GetSafeHwnd())
            return;
        CRect listRect, headerRect;
        deviceInfoList.GetWindowRect(&listRect);
        if (CHeaderCtrl* header = deviceInfoList.GetHeaderCtrl())
            header->GetWindowRect(&headerRect);
        // The list's window includes its header, which has no rows: there the switch is hidden as
        // it is outside the list.
        listRect.top = std::max(listRect.top, headerRect.bottom);
        if (!listRect.PtInRect(message.pt) && switchButton.IsWindowVisible())
            switchButton.ShowWindow(SW_HIDE);
        return;
    }
    if (host.DefendOption() == 0)
        return;
    LVHITTESTINFO hit{};
    // The message is the list's own, so its point is already in the list's client coordinates, as
    // the hit test needs.
    hit.pt = CPoint(GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam));
    deviceInfoList.SubItemHitTest(&hit);
    if (hit.iSubItem != 1 || hit.iItem < 0 || hit.iItem >= deviceInfoList.GetItemCount()) {
        if (switchButton.IsWindowVisible())
            switchButton.ShowWindow(SW_HIDE);
        return;
    }
    CRect target;
    deviceInfoList.GetSubItemRect(0, 1, LVIR_LABEL, target);
    // All rows are equally high, so the cell is found from row 0: with a height of 20, row 5 lies
    // 100 pixels lower. Row 0's rectangle moves with scrolling, which keeps the sum right in a
    // scrolled list.
    target.OffsetRect(0, hit.iItem * target.Height());
    // The list answers item data with the group's first row; the difference tells which row of the
    // group this is.
    const int first = static_cast<int>(deviceInfoList.GetItemData(hit.iItem));
    const int offset = hit.iItem - first;
    const wchar_t* keys[] = {L"Moving Detect", L"Video Lose", L"Video Cover", L"OuterAlarm"};
    // The first four rows of a group have a caption each; a zone or host entry replaces it with
    // "Arm" below.
    CString caption = offset >= 0 && offset < 4 ? host.Translate(keys[offset]) : CString();
    bool show = false;
    for (const tagDeviceInfoList& entry : GroupAt(first)) {
        if (entry.kind == DEVINFO_ZONE || entry.kind == DEVINFO_HOST) {
            // Zones and hosts fill rows in pairs, and the switch goes on the even one: row 8 shows
            // it, row 9 does not. The number tested is the row's place in the list, not in its
            // group.
            if (hit.iItem % 2 == 0) {
                caption = host.Translate(L"Arm");
                show = true;
            }
            // One zone settles the answer, while after a host entry the remaining entries are
            // still looked at.
            if (entry.kind == DEVINFO_ZONE)
                break;
            continue;
        }
        // The external alarm row needs an alarm input, or an IPC entry for channel 1. The other
        // rows need a video channel or any IPC entry.
        if (offset == 3)
            show = show || entry.kind == DEVINFO_INPUT || (entry.kind == DEVINFO_IPC && entry.channel == 1);
        else
            show = show || entry.kind == DEVINFO_CHANNEL || entry.kind == DEVINFO_IPC;
    }
    CRect current;
    switchButton.GetWindowRect(&current);
    deviceInfoList.ScreenToClient(&current);
    // Further moves within one cell end here, so the button is not placed and painted again each
    // time.
    if (current == target && switchButton.IsWindowVisible() == (show ? TRUE : FALSE))
        return;
    if (!show) {
        if (switchButton.IsWindowVisible())
            switchButton.ShowWindow(SW_HIDE);
        return;
    }
    switchButton.SetCaption(caption);
    switchButton.SetWindowPos(nullptr, target.left, target.top, target.Width(), target.Height(),
                              SWP_SHOWWINDOW | SWP_NOZORDER);
    switchRect = target;
}

void CAlarmDlg::ApplyUserRights()
{
    // A user with all rights passes each check without his single rights being read.
    const bool all = host.HasAllRights();
    auto allowed = [&](int byte) { return all || host.HasRight(byte); };
    auto enable = [&](UINT id, bool on) {
        // Skips an id without a button, and a button whose window was not made.
        if (CxSkinButton* button = Button(id); button != nullptr && button->GetSafeHwnd() != nullptr)
            button->EnableWindow(on);
    };
    // Positions count from 0 in the sub-menu. A negative subMenu means the menu itself.
    auto item = [&](CMenu& menu, int subMenu, int position, bool on) {
        CMenu* sub = subMenu >= 0 ? menu.GetSubMenu(subMenu) : &menu;
        if (sub != nullptr)
            sub->EnableMenuItem(static_cast<UINT>(position), MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
    };
    enable(1104, allowed(kRightAlarmGlobal));
    const bool relate = allowed(kRightAlarmRelate);
    enable(1103, relate);
    // These positions are those of the relate configuration texts in TranslateMenus. A change of
    // the menu resource has to be followed in both places.
    item(listsMenu, 1, 2, relate);
    item(listsMenu, 2, 2, relate);
    item(listsMenu, 3, 1, relate);
    item(listsMenu, 5, 1, relate);
    item(hostButtonMenu, 0, 3, relate);
    item(idmsChannelMenu, 0, 3, relate);
    item(idmsChannelMenu, 0, 4, relate);
    const bool task = allowed(kRightAlarmTask);
    enable(1101, task);
    enable(1186, task);
    // Addressed by command id, so this item may move within the sub-menu.
    if (CMenu* sub = listsMenu.GetSubMenu(0))
        sub->EnableMenuItem(ID_ALARM_SAVE_TO_CONFIG, MF_BYCOMMAND | (task ? MF_ENABLED : MF_GRAYED));
    enable(1102, allowed(kRightAlarmPlan));
    const bool inOut = allowed(kRightAlarmInputOutput);
    enable(1106, inOut);
    enable(1107, inOut);
    const bool onOff = allowed(kRightAlarmOnOff);
    enable(1181, onOff);
    // The positions of "Linkage" in TranslateMenus, which follow the same right as the arming
    // switch, 1181.
    item(listsMenu, 1, 1, onOff);
    item(listsMenu, 4, 0, onOff);
    item(hostButtonMenu, 0, 1, onOff);
    item(idmsChannelMenu, 0, 2, onOff);
    ReloadTasksAndPlans();
}

// The one source of the tree's fill options, so that rows placed later follow the same rules as
// the first fill. The two Later options leave device children and department members to be placed
// when OnTreeExpanding or OnTreePlaceRowsLater asks for them.
OrgTreeFillOptions CAlarmDlg::TreeFill(int family, int armedOnly)
{
    return {.tree = &tree,
            .purpose = ORG_TREE_PURPOSE_ALARM,
            .kinds = 2,
            .streamMask = 256,
            .family = family,
            .armedOnly = armedOnly,
            .searched = false,
            .deviceChildrenLater = true,
            .membersLater = true};
}

LRESULT CAlarmDlg::OnDeviceListChanged(WPARAM, LPARAM)
{
    // The maps describe the items of the old fill, so they are emptied before the tree is filled
    // again.
    tree.ClearItemMaps();
    if (tree.GetSafeHwnd() != nullptr) {
        // The view used for the fill is remembered apart from the current one: rows placed
        // afterwards have to match the tree as it was filled, even if kindView or panelMode has
        // changed since.
        treeFamily = kindView;
        treeArmedOnly = panelMode;
        OrgTreeFillOptions options = TreeFill(treeFamily, treeArmedOnly);
        if (!treeDeviceCounts.empty())
            options.shownDevices = [this](const CFLDepartment* department) {
                const auto found = treeDeviceCounts.find(department);
                // A department without a count gives -1, which sets it apart from one counted with
                // 0 devices.
                return found != treeDeviceCounts.end() ? found->second : -1;
            };
        FillOrganizationTree(options);
        treeMadeFrom = CurrentSources(true);
    }
    return 0;
}

void CAlarmDlg::PlaceTreeDeviceChildren(HTREEITEM item)
{
    PlaceDeviceChildren(TreeFill(treeFamily, treeArmedOnly), item);
}

void CAlarmDlg::PlaceTreeMembersOf(CFLXmlNode* source)
{
    PlaceDepartmentMembersOf(TreeFill(treeFamily, treeArmedOnly), source);
}

// Sent by the tree for an item whose rows were left out of the fill; only that item's members are
// placed.
void CAlarmDlg::OnTreePlaceRowsLater(NMHDR* header, LRESULT* result)
{
    *result = 0;
    PlaceDepartmentMembers(TreeFill(treeFamily, treeArmedOnly), reinterpret_cast<NMTREEVIEWW*>(header)->itemNew.hItem);
}

void CAlarmDlg::OnTreeExpanding(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* view = reinterpret_cast<NMTREEVIEWW*>(header);
    // Runs before the item opens, so its children are there when it does, and the result 0 lets it
    // open. Collapsing needs nothing.
    if (view->action == TVE_EXPAND)
        PlaceTreeDeviceChildren(view->itemNew.hItem);
}

void CAlarmDlg::OnDeviceListEvent()
{
    // The event can come before the window exists; there is nothing to refill then.
    if (GetSafeHwnd() == nullptr)
        return;
    // Hidden, the tree and the device information list wait: every way of showing the window
    // makes them again (ResetView), and on a large site they are the most of a device list's cost.
    if (!IsWindowVisible()) {
        // Tasks and plans are reloaded even while the window is hidden.
        ReloadTasksAndPlans();
        return;
    }
    // Sent, not posted, so the tree is filled again before the tasks, plans and device list below
    // are dealt with.
    SendMessage(WM_ALARM_DEVICE_LIST_CHANGED);
    if (ReloadTasksAndPlans() == 0)
        RebuildDeviceList();
}

void CAlarmDlg::OnWindowPosChanged(WINDOWPOS* pos)
{
    CDialog::OnWindowPosChanged(pos);
    // The tiles' counts walk every device: only while someone can see them.
    if (pos->flags & SWP_SHOWWINDOW) {
        SetTimer(3, 1000, nullptr);
        // Counted at once on showing, so that the tiles do not wait a second for the timer's first
        // tick.
        UpdateTileCounts();
    } else if (pos->flags & SWP_HIDEWINDOW) {
        KillTimer(3);
    }
}

// All the window's timers arrive here and are told apart by id, so a new one needs an id that none
// of these uses. Timer 3 repeats while the window is shown; timer 2 follows the mouse wheel.
void CAlarmDlg::OnTimer(UINT_PTR id)
{
    if (id == 1) {
        OnBlinkTimer();
    } else if (id == 2) {
        OnWheelTimer();
    } else if (id == 3) {
        UpdateTileCounts();
    } else if (id == kMainSendTimer) {
        mainSender.OnTimer(host);
    } else if (id == kDecoderTimer) {
        OnDecoderTimer();
    }
    CDialog::OnTimer(id);
}

void CAlarmDlg::OnTreeInfoTip(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* tip = reinterpret_cast<NMTVGETINFOTIPW*>(header);
    CString text;
    // With no room for a text, or none for the item, the buffer is left as it came.
    if (tip == nullptr || tip->pszText == nullptr || tip->cchTextMax <= 0 || !tree.BuildItemInfoTip(tip->hItem, text))
        return;
    // One place is kept for the closing zero: a buffer of 80 characters takes at most 79 of the
    // text.
    const int length = std::min(text.GetLength(), tip->cchTextMax - 1);
    wmemcpy(tip->pszText, text.GetString(), static_cast<std::size_t>(length));
    tip->pszText[length] = L'\0';
}

// Returns true when the record was meant for this window and has been used up; after that the
// block behind part1 is gone and the caller must not touch it.
bool CAlarmDlg::OnRecordSearchResult(const LogicCommand& record)
{
    std::int16_t source = 0;
    // The 16-bit source number lies 6 bytes into the record. It is copied out byte by byte, which
    // needs no alignment and no member of that type there.
    std::memcpy(&source, reinterpret_cast<const char*>(&record) + 6, sizeof source);
    // Another source's record is refused before anything is released, so its block is still there
    // for the one it belongs to.
    if (source != 4)
        return false;
    // part1 carries the result's memory as a 32-bit handle, 0 for none. The result is not read
    // here, but it has to be freed or it would leak.
    if (record.part1 != 0)
        DeleteMemory(ReleaseHandle32(static_cast<std::uint32_t>(record.part1)));
    return true;
}
