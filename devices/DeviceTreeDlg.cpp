/*
 * Builds the panel's controls, switches between the tree, favourites and history pages, and turns
 * double clicks, drops and searches on the tree into selections or live video. The tree is filled
 * in stages: OnDeviceListChanged puts in the outline, and members and channels are placed when an
 * item is expanded, reached, searched, selected or opened by number, with the options of
 * LiveTreeFill. Three counters tie the rest to a fill: shownGeneration for the tree,
 * indexedGeneration for the search index and fillGeneration for a drag. Opens go through a
 * CLiveVideoOpener made for the call, and need the grid handed over by SetLiveView.
 */
#include "devices/DeviceTreeDlg.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "devices/DeviceTreeItems.h"
#include "devices/DeviceTreeServices.h"
#include "devices/DeviceTreeSkin.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/OrganizationCache.h"
#include "devices/OrganizationTreeFill.h"
#include "win/Controls.h"
#include "win/Resources.h"
#include "skin/SkinServices.h"

namespace {

// Asks the main view to leave its full-screen video layout; the view owns the message.
constexpr UINT kLeaveMonitorFullScreen = WM_USER + 554;

// Rows are the layouts (docked, floating) and columns the page numbers ShowTabPage takes, so the
// order matters: IDC_PAGE_FAVORITE_FLOAT sits in row 1, column 1 and gives page 1.
constexpr int kPageButtons[2][3] = {{IDC_PAGE_DEVICE, IDC_PAGE_FAVORITE, IDC_PAGE_HISTORY},
                                    {IDC_PAGE_DEVICE_FLOAT, IDC_PAGE_FAVORITE_FLOAT, IDC_PAGE_HISTORY_FLOAT}};

int PageOfButton(UINT id)
{
    for (const auto& row : kPageButtons)
        for (int page = 0; page < 3; ++page)
            if (static_cast<UINT>(row[page]) == id)
                return page;
    // OnPageButton ignores a negative page, so an id outside the table changes nothing.
    return -1;
}

// The skin table's record of each button, in the order of the panel's buttons.
constexpr int kButtonRecords[8] = {0, 1, 2, 3, 4, 5, 7, 8};
// Indexed like the buttons array. The null belongs to kSearchButton, which gets no tip.
constexpr const wchar_t* kButtonTips[8] = {L"DeviceTree", L"Favorite", L"History", L"DeviceTree",
                                           L"Favorite",   L"History",  nullptr,    L"Close"};
constexpr int kSearchButton = 6;
constexpr int kCloseButton = 7;
constexpr const wchar_t* kTitleKeys[3] = {L"DeviceList", L"Favorite", L"History"};

constexpr UINT_PTR kSearchIndexTimer = 1;
constexpr UINT kSearchIndexDelayMs = 1000;

// The live tree places a device's channels when the device is first expanded, searched, selected
// or opened by number: at a large site they are ten times the devices, and few are looked at. An
// open department's members come when the tree reaches them or they are looked for: the first page
// shows a few of a large site's ten thousand devices.
OrgTreeFillOptions LiveTreeFill(CMyTreeCtrl& tree)
{
    // OnDeviceStateText passes the same purpose with 5 and 4 written out, and
    // OnChannelIconsRefresh with 5; a change here has to be weighed against those calls.
    return {.tree = &tree,
            .purpose = ORG_TREE_PURPOSE_LIVE,
            .kinds = 4,
            .streamMask = 5,
            .showDepartment2 = 1,
            .deviceChildrenLater = true,
            .membersLater = true};
}

}  // namespace

void RegisterDeviceTreeTemplate()
{
    // Positions and sizes are dialog units and only a start: ResizePanel later moves the tree to
    // the computed layout. The tab control has no WS_VISIBLE.
    DialogTemplate t;
    t.id = IDD_DEVICE_TREE;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 9;
    t.cx = 167;
    t.cy = 500;
    t.items = {
        DialogItemTemplate{WC_TABCONTROL, IDC_DEVICE_TREE_TAB, L"", 0, 0, 10, 10, 0, 0},
        DialogItemTemplate{WC_TREEVIEW, IDC_DEVICE_TREE, L"", 0, 34, 167, 427,
                           WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS | TVS_INFOTIP,
                           0},
    };
    RegisterDialogTemplate(t);
}

// The docked page buttons have an entry each because their ids lie apart: one range from 145 to
// 1245 would also take in the close (1095) and search (1096) buttons. The floating ones, 5013 to
// 5015, are adjacent and share a range. ID_TREE_STOP_LINKAGE (2021) lies outside the 32796 to
// 32888 menu range and needs its own entry.
BEGIN_MESSAGE_MAP(CDeviceTreeDlg, CDialog)
ON_MESSAGE(WM_DEVICE_LIST_CHANGED, &CDeviceTreeDlg::OnDeviceListChanged)
ON_MESSAGE(WM_DEVICE_STATE_TEXT, &CDeviceTreeDlg::OnDeviceStateText)
ON_MESSAGE(WM_SERVER_STATE_TEXT, &CDeviceTreeDlg::OnServerStateText)
ON_MESSAGE(WM_CHANNEL_ICONS_REFRESH, &CDeviceTreeDlg::OnChannelIconsRefresh)
ON_MESSAGE(WM_SERVER_STATE_REFRESH, &CDeviceTreeDlg::OnServerStateRefresh)
ON_NOTIFY(NM_DBLCLK, IDC_DEVICE_TREE, &CDeviceTreeDlg::OnTreeDoubleClick)
ON_NOTIFY(TVN_ITEMEXPANDING, IDC_DEVICE_TREE, &CDeviceTreeDlg::OnTreeExpanding)
ON_NOTIFY(TVN_PLACEROWSLATER, IDC_DEVICE_TREE, &CDeviceTreeDlg::OnTreePlaceRowsLater)
ON_NOTIFY(TVN_GETINFOTIP, IDC_DEVICE_TREE, &CDeviceTreeDlg::OnTreeInfoTip)
ON_NOTIFY(TVN_BEGINDRAG, IDC_DEVICE_TREE, &CDeviceTreeDlg::OnTreeBeginDrag)
ON_NOTIFY(NM_RCLICK, IDC_DEVICE_TREE, &CDeviceTreeDlg::OnTreeRightClick)
ON_COMMAND_RANGE(ID_TREE_TALK, ID_TREE_MULTI_WINDOW, &CDeviceTreeDlg::OnTreeMenuCommand)
ON_COMMAND_RANGE(ID_TREE_STOP_LINKAGE, ID_TREE_STOP_LINKAGE, &CDeviceTreeDlg::OnTreeMenuCommand)
ON_COMMAND_RANGE(IDC_PAGE_FAVORITE, IDC_PAGE_FAVORITE, &CDeviceTreeDlg::OnPageButton)
ON_COMMAND_RANGE(IDC_PAGE_DEVICE, IDC_PAGE_DEVICE, &CDeviceTreeDlg::OnPageButton)
ON_COMMAND_RANGE(IDC_PAGE_HISTORY, IDC_PAGE_HISTORY, &CDeviceTreeDlg::OnPageButton)
ON_COMMAND_RANGE(IDC_PAGE_DEVICE_FLOAT, IDC_PAGE_HISTORY_FLOAT, &CDeviceTreeDlg::OnPageButton)
ON_COMMAND(IDC_DEVICE_TREE_CLOSE, &CDeviceTreeDlg::OnCloseButton)
ON_COMMAND(IDC_DEVICE_TREE_SEARCH, &CDeviceTreeDlg::OnSearchButton)
ON_CBN_DROPDOWN(IDC_DEVICE_TREE_SEARCH_BOX, &CDeviceTreeDlg::OnSearchBoxDropDown)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDOWN()
ON_WM_MOVE()
ON_WM_TIMER()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDeviceTreeDlg::CDeviceTreeDlg() = default;

CDeviceTreeDlg::~CDeviceTreeDlg()
{
    // OnCtlColor makes this brush on first need and lends it to the controls, so it is freed only
    // here.
    if (inputBrush != nullptr)
        ::DeleteObject(inputBrush);
}

BOOL CDeviceTreeDlg::Create(CWnd* parent)
{
    // CDialog::Create finds the template by its id, so it has to be registered first.
    RegisterDeviceTreeTemplate();
    return CDialog::Create(IDD_DEVICE_TREE, parent);
}

void CDeviceTreeDlg::SetLiveView(ILiveGridView* grid, ITaskStepSink* steps, ILiveMessagePresenter* messages)
{
    // The grid and the step sink are handed on to the pages too, so a new grid has to come through
    // here to reach all of them. With a null grid the open methods below return without doing
    // anything.
    liveView = {grid, steps, messages, &historyPage};
    favoriteChooser.SetLiveGrid(grid);
    favoritePage.SetLiveView(grid, steps);
    historyPage.SetLiveView(grid, steps);
}

void CDeviceTreeDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_DEVICE_TREE_TAB, tab);
    DDX_Control(dx, IDC_DEVICE_TREE, tree);
}

BOOL CDeviceTreeDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which binds tab and tree to their windows; neither can be
    // used before it.
    CDialog::OnInitDialog();
    CreateSkinControls();
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    CString organize = TranslateSkinText(L"Organize");
    item.pszText = organize.GetBuffer();
    tab.InsertItem(0, &item);
    tab.SetCurSel(0);
    tab.ShowWindow(SW_HIDE);
    tree.ShowWindow(SW_SHOW);
    if (CImageList* icons = DeviceTreeImageList())
        tree.SetImageList(icons, TVSIL_NORMAL);
    // The search reaches the items not placed yet through these two functions: the first gives it
    // a record that includes the departments' members, the second places what lies under one item.
    // In the second, members go before channels, and the item's kind is not tested here. Both
    // capture this, which holds because search is a member of the panel.
    search.CompleteWith([this] { return OrgTreeRecordWithMembers(LiveTreeFill(tree)); });
    search.PlaceLaterWith([this](HTREEITEM item) {
        PlaceDepartmentMembers(LiveTreeFill(tree), item);
        PlaceDeviceChildren(LiveTreeFill(tree), item);
    });
    searchDialog.Create(this);
    favoritePage.Create(this);
    historyPage.Create(this);
    favoritePage.SetHistoryPage(&historyPage);
    favoriteChooser.Create(this);
    favoriteChooser.SetFavoritePage(&favoritePage);
    LoadContextMenus();
    COLORREF colour = 0;
    if (ReadDeviceTreeColour(L"DeviceTreeCtrlBK", colour))
        tree.SetBkColor(colour);
    if (ReadDeviceTreeColour(L"DeviceTreeCtrlTextColor", colour))
        tree.SetTextColor(colour);
    // No fill is recorded yet when the window is first made, so this indexes whatever the tree
    // holds; a later call after a fill takes the index again.
    RebuildSearchIndex();
    RefillSearchHistory();
    // Last, because it works on the buttons, titles and page windows made above.
    ShowTabPage(0);
    return TRUE;
}

void CDeviceTreeDlg::CreateSkinControls()
{
    CClientDC dc(this);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // The search box comes between the page buttons and the search button, as in the table.
        if (i == kSearchButton)
            CreateDeviceTreeSearchBox(&dc, &searchBox, this);
        // The button's index and its skin record differ from the search button on: button 6 takes
        // record 7 and button 7 takes record 8.
        CreateDeviceTreeSkinButton(kButtonRecords[i], this, &dc, &buttons[i]);
        if (kButtonTips[i] != nullptr)
            buttons[i].SetToolTipText(TranslateSkinText(kButtonTips[i]).GetString());
    }
    for (std::size_t page = 0; page < titles.size(); ++page) {
        const CString text = TranslateSkinText(kTitleKeys[page]).GetString();
        // The three titles share one rectangle and all start visible; ShowTabPage leaves just the
        // current one showing.
        titles[page].Create(text, WS_CHILD | WS_VISIBLE, CRect(7, 7, 59, 20), this);
        titles[page].SetTextAndColor(text, RGB(255, 255, 255));
    }
}

CxSkinButton* CDeviceTreeDlg::PageButton(int layout, int page)
{
    // Layout 1, page 2 gives 1 * 3 + 2 = 5, the floating history button. The arguments are not
    // checked: layout must be 0 or 1 and page 0 to 2, as layout 2 would already land on the search
    // button.
    return &buttons[static_cast<std::size_t>(layout * 3 + page)];
}

void CDeviceTreeDlg::ShowTabPage(int page)
{
    // A page out of range leaves both the display and currentPage as they were.
    if (page < 0 || page > 2)
        return;
    currentPage = page;
    // The favourites and history pages are panels of their own; the device page is the tree with
    // the search row.
    tree.ShowWindow(page == 0 ? SW_SHOW : SW_HIDE);
    buttons[kSearchButton].ShowWindow(page == 0 ? SW_SHOW : SW_HIDE);
    searchBox.ShowWindow(page == 0 ? SW_SHOW : SW_HIDE);
    if (favoritePage.GetSafeHwnd() != nullptr)
        favoritePage.ShowWindow(page == 1 ? SW_SHOW : SW_HIDE);
    if (historyPage.GetSafeHwnd() != nullptr)
        historyPage.ShowWindow(page == 2 ? SW_SHOW : SW_HIDE);
    for (int shown = 0; shown < 3; ++shown) {
        titles[static_cast<std::size_t>(shown)].ShowWindow(shown == page ? SW_SHOW : SW_HIDE);
        // Both layouts' buttons are marked, also the hidden ones, so a change between docked and
        // floating finds the right one checked. The mark is a plain field, hence the Invalidate to
        // make it show.
        for (int layout = 0; layout < 2; ++layout) {
            CxSkinButton* button = PageButton(layout, shown);
            button->checked = shown == page ? 1 : 0;
            button->Invalidate();
        }
    }
}

void CDeviceTreeDlg::OnPageButton(UINT id)
{
    const int page = PageOfButton(id);
    if (page >= 0 && page != currentPage)
        ShowTabPage(page);
}

void CDeviceTreeDlg::OnCloseButton()
{
    // The window is only hidden, so the tree, the current page and the search keep their state.
    ShowWindow(SW_HIDE);
}

void CDeviceTreeDlg::ShowLayoutControls(bool floating)
{
    for (int page = 0; page < 3; ++page) {
        PageButton(0, page)->ShowWindow(floating ? SW_HIDE : SW_SHOW);
        PageButton(1, page)->ShowWindow(floating ? SW_SHOW : SW_HIDE);
        // This treats the three titles alike; ShowTabPage picks the one to show and therefore has
        // to run after this method, as ResizePanel does.
        titles[static_cast<std::size_t>(page)].ShowWindow(floating ? SW_SHOW : SW_HIDE);
    }
    buttons[kCloseButton].ShowWindow(floating ? SW_SHOW : SW_HIDE);
}

void CDeviceTreeDlg::ResizePanel(int h)
{
    extraHeight = h;
    const bool floating = floatingLayout != 0;
    // After a successful call Windows owns the region, so it must not be deleted or reused here.
    SetWindowRgn(CreateDeviceTreeRegion(h, floating), TRUE);
    const DeviceTreeLayout layout = ComputeDeviceTreeLayout(h, floating);
    ShowLayoutControls(floating);
    tree.MoveWindow(&layout.tree);
    buttons[kSearchButton].MoveWindow(&layout.searchButton);
    CRect box = layout.searchBox;
    // The height given to a drop-down combo box counts its list as well, so a box laid out 20 high
    // is moved as 70. Without the extra there would be little or no room for the list.
    box.bottom += 50;
    searchBox.MoveWindow(&box);
    for (CDialog* page : {static_cast<CDialog*>(&favoritePage), static_cast<CDialog*>(&historyPage)})
        if (page->GetSafeHwnd() != nullptr)
            page->MoveWindow(&layout.pages);
    favoritePage.ArrangeControls(h, floating ? TRUE : FALSE);
    historyPage.ArrangeControls(h, floating ? TRUE : FALSE);
    ShowTabPage(currentPage);
    Invalidate();
}

// Refills the tree when the cache's generation differs from the one shown, then steps
// fillGeneration so that a running drag is seen as stale. The count goes from 0 to 11, then 12 and
// so on; at 65534 it wraps to 10, so it never returns to the starting 0.
LRESULT CDeviceTreeDlg::OnDeviceListChanged(WPARAM, LPARAM)
{
    // An organisation notice that changed nothing leaves the items (and their nodes) as they are.
    COrganizationCache* cache = GetOrgTreeCache();
    if (cache != nullptr && tree.GetSafeHwnd() != nullptr && shownGeneration == cache->Generation())
        return 0;
    // Cleared first, so that without a cache no generation counts as shown and the next notice
    // does not take the early return. The item maps are emptied before the fill because they refer
    // to the items it replaces.
    shownGeneration.reset();
    tree.ClearItemMaps();
    if (tree.GetSafeHwnd() != nullptr && cache != nullptr) {
        shownGeneration = cache->Generation();
        FillOrganizationTree(LiveTreeFill(tree));
    }
    // A drag that began before this refill points at items that may be gone.
    fillGeneration = fillGeneration >= 65534 ? 10 : (fillGeneration < 10 ? 11 : fillGeneration + 1);
    return 0;
}

LRESULT CDeviceTreeDlg::OnDeviceStateText(WPARAM deviceId, LPARAM)
{
    // The WPARAM carries the address of the id text, not a copy, so the sender has to keep the
    // text alive until this handler returns. OnServerStateText has the same rule.
    RefreshDeviceTreeItem(ORG_TREE_PURPOSE_LIVE, 5, 4, &tree, reinterpret_cast<const char*>(deviceId));
    return 0;
}

LRESULT CDeviceTreeDlg::OnServerStateText(WPARAM serverId, LPARAM)
{
    RefreshServerTreeItem(reinterpret_cast<const char*>(serverId), &tree);
    return 0;
}

LRESULT CDeviceTreeDlg::OnChannelIconsRefresh(WPARAM, LPARAM)
{
    if (tree.GetSafeHwnd() == nullptr)
        return 0;
    RefreshAllDeviceTreeItems(&tree, ORG_TREE_PURPOSE_LIVE, 5);
    return 0;
}

LRESULT CDeviceTreeDlg::OnServerStateRefresh(WPARAM, LPARAM)
{
    if (tree.GetSafeHwnd() == nullptr)
        return 0;
    RefreshAllServerTreeItems(&tree);
    return 0;
}

void CDeviceTreeDlg::OnTreeExpanding(NMHDR* header, LRESULT* result)
{
    const auto* notice = reinterpret_cast<const NMTREEVIEWW*>(header);
    // The node normally comes with the notice; the tree's own lookup is the fallback when the item
    // data is null.
    CFLXmlNode* node = reinterpret_cast<CFLXmlNode*>(notice->itemNew.lParam);
    if (node == nullptr)
        node = tree.TreeNode(notice->itemNew.hItem);
    // Only expanding is ruled; collapsing always works.
    const bool expanding = (notice->action & TVE_EXPAND) != 0;
    *result = expanding && !MayExpandOrgTreeItem(node) ? 1 : 0;
    // This notice comes before the branch opens, so channels placed now are there when it does. A
    // refused expansion (result 1) places nothing.
    if (expanding && *result == 0)
        PlaceDeviceChildren(LiveTreeFill(tree), notice->itemNew.hItem);
}

void CDeviceTreeDlg::OnTreePlaceRowsLater(NMHDR* header, LRESULT* result)
{
    *result = 0;
    PlaceDepartmentMembers(LiveTreeFill(tree), reinterpret_cast<const NMTREEVIEWW*>(header)->itemNew.hItem);
}

void CDeviceTreeDlg::OnTreeInfoTip(NMHDR* header, LRESULT* result)
{
    auto* tip = reinterpret_cast<NMTVGETINFOTIPW*>(header);
    *result = 0;
    CString text;
    if (tip->pszText == nullptr || tip->cchTextMax <= 0 || !tree.BuildItemInfoTip(tip->hItem, text))
        return;
    // cchTextMax counts the terminating null: a buffer of 80 takes at most 79 characters, and
    // longer text is cut.
    const int room = tip->cchTextMax - 1;
    const int length = std::min(room, text.GetLength());
    wmemcpy(tip->pszText, text.GetString(), static_cast<std::size_t>(length));
    tip->pszText[length] = L'\0';
}

void CDeviceTreeDlg::OnTreeDoubleClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    HTREEITEM item = tree.GetSelectedItem();
    if (item == nullptr)
        return;
    // The notice carries no position, so the pointer is tested against the selected item's row.
    // FALSE asks for the full row width: a double click beside the text counts, one in the blank
    // area below the rows does not.
    CPoint cursor;
    ::GetCursorPos(&cursor);
    tree.ScreenToClient(&cursor);
    CRect row;
    if (tree.GetItemRect(item, &row, FALSE) && row.PtInRect(cursor))
        OpenItemInNextWindow(item);
}

void CDeviceTreeDlg::OnTreeBeginDrag(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* notice = reinterpret_cast<const NMTREEVIEWW*>(header);
    CFLXmlNode* node = tree.TreeNode(notice->itemNew.hItem);
    if (node == nullptr)
        return;
    const int type = node->GetNodeType();
    if (type != FL_NODE_DEPARTMENT && type != FL_NODE_DEVICE && type != FL_NODE_CHANNEL)
        return;
    // dragItem may be used only while this still equals fillGeneration, since a refill can remove
    // the item.
    dragGeneration = fillGeneration;
    dragImage = tree.CreateDragImage(notice->itemNew.hItem);
    if (dragImage != nullptr) {
        CRect panelRect;
        GetWindowRect(&panelRect);
        // DragMove later gets points relative to the panel while the image is drawn on the
        // desktop; the negative hot spot makes up the difference. With the panel at (100, 50) the
        // hot spot is (-100, -74), and point (30, 200) puts the image at (130, 274).
        dragImage->BeginDrag(0, CPoint(-panelRect.left, -panelRect.top - 24));
        CImageList::DragEnter(GetDesktopWindow(), notice->ptDrag);
    }
    // With the capture the panel still gets the moves and the button release when the pointer is
    // over the video panes. The drag goes on even when no image could be made.
    SetCapture();
    dragging = 1;
    dragItem = notice->itemNew.hItem;
}

void CDeviceTreeDlg::OnMouseMove(UINT, CPoint point)
{
    if (dragging != 1 || dragGeneration != fillGeneration)
        return;
    if (dragImage != nullptr)
        CImageList::DragMove(point);
    // The image is hidden while the drop highlight is redrawn beneath it and shown again
    // afterwards; otherwise the two would leave traces of each other.
    CImageList::DragShowNolock(FALSE);
    CPoint inTree = point;
    ClientToScreen(&inTree);
    tree.ScreenToClient(&inTree);
    inTree.y -= 24;
    tree.SelectDropTarget(tree.HitTest(inTree));
    CImageList::DragShowNolock(TRUE);
}

void CDeviceTreeDlg::OnLButtonUp(UINT, CPoint point)
{
    if (dragging != 1)
        return;
    // The clean-up does not depend on the generation, so a drag overtaken by a refill still gives
    // back the image and the capture; only the drop itself is skipped. EndDrag comes before
    // dragImage is released.
    if (dragImage != nullptr) {
        CImageList::DragLeave(GetDesktopWindow());
        CImageList::EndDrag();
    }
    ::ReleaseCapture();
    tree.SelectDropTarget(nullptr);
    dragImage.reset();
    if (dragGeneration == fillGeneration && liveView.grid != nullptr) {
        ClientToScreen(&point);
        const int pane = liveView.grid->WindowIndexFromPoint(point);
        if (pane >= 0) {
            // OpenItemInPanes is given no pane, so the one under the pointer is selected first. A
            // negative index means the drop missed the panes, and nothing opens.
            liveView.grid->SelectWindow(pane);
            OpenItemInPanes(dragItem, 0);
            tree.SelectItem(dragItem);
        }
    }
    dragging = -1;
    dragItem = nullptr;
}

void CDeviceTreeDlg::OnLButtonDown(UINT, CPoint point)
{
    if (floatingLayout == 0)
        return;
    ClientToScreen(&point);
    // Passing the click on as one on a title bar lets Windows run its own window move. That
    // message takes screen coordinates, hence the conversion.
    SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void CDeviceTreeDlg::OnMove(int, int)
{
    // The floating panel is dragged by its background: it repaints whole where it lands.
    Invalidate();
}

void CDeviceTreeDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    for (int piece = 0; piece <= 6; ++piece)
        DrawDeviceTreePiece(client.Height(), &dc, piece, floatingLayout != 0);
}

BOOL CDeviceTreeDlg::OnEraseBkgnd(CDC*)
{
    // Reports the background as done, so Windows does not fill it before OnPaint draws the pieces,
    // which would flicker.
    return TRUE;
}

bool IsTreeLabelEditor(HWND window)
{
    // The tree returns its edit control only while a label is being edited; at other times the
    // answer is null and cannot equal window.
    HWND tree = window != nullptr ? ::GetParent(window) : nullptr;
    return tree != nullptr && reinterpret_cast<HWND>(::SendMessageW(tree, TVM_GETEDITCONTROL, 0, 0)) == window;
}

BOOL CDeviceTreeDlg::PreTranslateMessage(MSG* msg)
{
    // Has to stay ahead of the two rules below, which would take Enter for a search and Escape for
    // the view. Dispatching directly also keeps the key from the dialog's own handling.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) &&
        IsTreeLabelEditor(msg->hwnd)) {
        ::TranslateMessage(msg);
        ::DispatchMessageW(msg);
        return TRUE;
    }
    // Enter is swallowed even when no search runs: the base class would turn it into OnOK, which
    // ends the dialog. Escape below is held back from OnCancel in the same way.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        if (::GetFocus() != tree.GetSafeHwnd() && IsWindowVisible())
            Search();
        return TRUE;
    }
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
        CWnd* view = frame != nullptr ? frame->GetActiveView() : nullptr;
        if (view == nullptr)
            view = GetParent();
        if (view != nullptr)
            view->SendMessage(kLeaveMonitorFullScreen);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CDeviceTreeDlg::OnSearchButton()
{
    Search();
}

void CDeviceTreeDlg::Search()
{
    CString text;
    GetDlgItemText(IDC_DEVICE_TREE_SEARCH_BOX, text);
    HTREEITEM found = search.FindNext(std::wstring(text.GetString()));
    if (found == nullptr) {
        SkinPrompt(this, L"Can't find next!", MB_ICONEXCLAMATION);
        return;
    }
    tree.SelectItem(found);
    tree.SelectSetFirstVisible(found);
    search.RememberText(std::wstring(text.GetString()));
    RefillSearchHistory();
    // Refilling the history resets the combo box, which also empties its edit field, so the text
    // is put back for the next search to go on from.
    SetDlgItemText(IDC_DEVICE_TREE_SEARCH_BOX, text);
}

void CDeviceTreeDlg::RefillSearchHistory()
{
    if (searchBox.GetSafeHwnd() == nullptr)
        return;
    searchBox.ResetContent();
    for (const std::wstring& text : search.History())
        searchBox.AddString(text.c_str());
}

void CDeviceTreeDlg::OnSearchBoxDropDown()
{
    SizeSearchDropDown(searchBox);
}

void CDeviceTreeDlg::RebuildSearchIndex()
{
    // Items unchanged since the index was taken keep it, and a search under way its place.
    if (shownGeneration.has_value() && indexedGeneration == shownGeneration)
        return;
    // Two empty generations compare equal, as before the first fill; the has_value test above
    // keeps that from passing for an unchanged tree.
    search.BeginIndex(tree);
    indexedGeneration = shownGeneration;
    // The departments' members placed later are listed for the index a moment after the fill, not
    // in the start's way to the painted window; a search before then lists them itself.
    if (search.IndexOwed() && GetSafeHwnd() != nullptr)
        SetTimer(kSearchIndexTimer, kSearchIndexDelayMs, nullptr);
}

void CDeviceTreeDlg::OnTimer(UINT_PTR id)
{
    if (id != kSearchIndexTimer) {
        CDialog::OnTimer(id);
        return;
    }
    // A Windows timer repeats until it is killed, and the owed index is to be taken once.
    KillTimer(kSearchIndexTimer);
    search.TakeOwedIndex();
}

void CDeviceTreeDlg::SelectChannelItem(const char* deviceId, int channel)
{
    COrganizationCache* cache = GetOrgTreeCache();
    if (deviceId == nullptr || channel < 0 || cache == nullptr || tree.GetRootItem() == nullptr)
        return;
    CFLDevice* device = cache->FindDevice(deviceId);
    // The order matters: the department's members give the device its item, and only under that
    // item can the channels be placed. The channel is looked up again after that, and if it still
    // has no item the device's row is selected instead.
    PlaceDepartmentMembersOf(LiveTreeFill(tree), device);
    HTREEITEM deviceItem = tree.FindNodeItem(FL_NODE_DEVICE, deviceId);
    if (deviceItem == nullptr || device == nullptr)
        return;
    HTREEITEM item = tree.FindChannelItem(device, channel, FL_NODE_CHANNEL);
    if (item == nullptr) {
        PlaceDeviceChildren(LiveTreeFill(tree), deviceItem);
        item = tree.FindChannelItem(device, channel, FL_NODE_CHANNEL);
    }
    if (item == nullptr)
        item = deviceItem;
    tree.SelectItem(item);
    tree.SelectSetFirstVisible(item);
}

void CDeviceTreeDlg::OnRecordStarted(const char* deviceId, int channel)
{
    ShowRecordStarted(tree, deviceId, channel);
}

void CDeviceTreeDlg::OnRecordStopped(const char* deviceId, int channel)
{
    ShowRecordStopped(tree, deviceId, channel);
}

void CDeviceTreeDlg::OnOpenVideoResult(const LogicCommand& record)
{
    // Without a grid the result is only shown in the tree; a close result is then dropped.
    if (liveView.grid != nullptr)
        CLiveVideoOpener(liveView, tree).OnOpenVideoResult(record);
    else
        ShowVideoOpened(tree, record);
}

void CDeviceTreeDlg::OnCloseVideoResult(const LogicCommand& record)
{
    if (liveView.grid != nullptr)
        CLiveVideoOpener(liveView, tree).OnCloseVideoResult(record);
}

void CDeviceTreeDlg::OpenVideoById(int number)
{
    if (liveView.grid == nullptr)
        return;
    // A channel of a device not expanded yet, or a camera of a department not reached yet, has its
    // item placed first.
    COrganizationCache* cache = GetOrgTreeCache();
    // The cache is asked only when the tree has no item for the number. A null channel therefore
    // means either "already placed" or "no such channel", and both go on to the device lookup
    // below, where 42 is tried as the device id "42".
    CFLChannel* channel = cache != nullptr && number >= 0 && tree.ItemMaps().channels.Find(number) == nullptr
                              ? cache->FindChannelById(number)
                              : nullptr;
    CFLXmlNode* parent = channel != nullptr ? cache->GetParentNode(channel) : nullptr;
    if (parent != nullptr && parent->GetNodeType() == FL_NODE_DEVICE) {
        const std::string_view id = FieldText(static_cast<CFLDevice*>(parent)->deviceId);
        // The device needs its own item before the next line can find it and place the channels
        // under it.
        PlaceDepartmentMembersOf(LiveTreeFill(tree), parent);
        PlaceDeviceChildren(LiveTreeFill(tree), tree.FindNodeItem(FL_NODE_DEVICE, std::string(id).c_str()));
    } else if (channel == nullptr && cache != nullptr && number >= 0) {
        PlaceDepartmentMembersOf(LiveTreeFill(tree), cache->FindDevice(std::to_string(number).c_str()));
    }
    CLiveVideoOpener(liveView, tree).OpenVideoById(number);
}

void CDeviceTreeDlg::OpenItemInNextWindow(HTREEITEM item)
{
    if (liveView.grid != nullptr)
        CLiveVideoOpener(liveView, tree).OpenItemInNextWindow(item);
}

void CDeviceTreeDlg::OpenItemInPanes(HTREEITEM item, int stream)
{
    if (liveView.grid != nullptr)
        CLiveVideoOpener(liveView, tree).OpenItemInPanes(item, stream);
}

void CDeviceTreeDlg::OpenChannelSubStream(HTREEITEM item)
{
    if (liveView.grid != nullptr)
        CLiveVideoOpener(liveView, tree).OpenChannelSubStream(item);
}

HBRUSH CDeviceTreeDlg::OnCtlColor(CDC* dc, CWnd*, UINT)
{
    COLORREF colour = 0;
    if (dc != nullptr && ReadDeviceTreeColour(L"InputBoxBK", colour))
        dc->SetBkColor(colour);
    if (dc != nullptr && ReadDeviceTreeColour(L"InputBoxTextColor", colour))
        dc->SetTextColor(colour);
    // Made once and kept, so a later change of this skin colour does not reach an existing panel.
    // If the skin has no such colour, the dark grey below is used and kept in the same way.
    if (inputBrush == nullptr && ReadDeviceTreeColour(L"InputBoxListBK", colour))
        inputBrush = ::CreateSolidBrush(colour);
    if (inputBrush == nullptr)
        inputBrush = ::CreateSolidBrush(RGB(52, 52, 52));
    return inputBrush;
}
