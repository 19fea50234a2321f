#pragma once
// The left panel of the main view: the organisation tree with its search box, from which the
// operator opens live video, in a docked column or a floating framed window.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "devices/DeviceTreeSearch.h"
#include "devices/LiveVideoOpener.h"
#include "devices/MyTreeCtrl.h"
#include "devices/SelFavFolderDlg.h"
#include "devices/SearchDlg.h"
#include "devices/UserFavoriteDlg.h"
#include "devices/UserHistoryDlg.h"
#include "mfc/AfxWin.h"
#include "skin/ColorDlg.h"
#include "skin/SkinButton.h"
#include "skin/SkinCbx.h"
#include "skin/StaticEx.h"

constexpr UINT WM_DEVICE_LIST_CHANGED = WM_USER + 305;
constexpr UINT WM_DEVICE_STATE_TEXT = WM_USER + 313;
constexpr UINT WM_SERVER_STATE_TEXT = WM_USER + 314;
constexpr UINT WM_CHANNEL_ICONS_REFRESH = WM_USER + 316;
constexpr UINT WM_SERVER_STATE_REFRESH = WM_USER + 317;

enum : UINT {
    IDD_DEVICE_TREE = 104,
    IDC_DEVICE_TREE_TAB = 1003,
    IDC_DEVICE_TREE = 1004,
    IDC_DEVICE_TREE_CLOSE = 1095,
    IDC_DEVICE_TREE_SEARCH = 1096,
    IDC_DEVICE_TREE_SEARCH_BOX = 1097,
    IDC_PAGE_DEVICE = 1228,
    IDC_PAGE_FAVORITE = 145,
    IDC_PAGE_HISTORY = 1245,
    IDC_PAGE_DEVICE_FLOAT = 5013,
    IDC_PAGE_FAVORITE_FLOAT = 5014,
    IDC_PAGE_HISTORY_FLOAT = 5015,
};

// The context menu (menu 148) and its commands; the server pop-up's one item.
enum : UINT {
    IDR_DEVICE_TREE_MENU = 148,
    ID_TREE_TALK = 32796,
    ID_TREE_ADD_FAVORITE = 32837,
    ID_TREE_PLAYBACK = 32842,
    ID_TREE_EMAP = 32843,
    ID_TREE_TIME = 32860,
    ID_TREE_REBOOT = 32861,
    ID_TREE_IPC_TIME = 32864,
    ID_TREE_IPC_REBOOT = 32865,
    ID_TREE_REMOTE_CONFIG = 32867,
    ID_TREE_LOGIN = 32868,
    ID_TREE_IPC_LOGIN = 32870,
    ID_TREE_PLAY_SUB = 32876,
    ID_TREE_OPEN_SUB = 32881,
    ID_TREE_START_PLAN = 32883,
    ID_TREE_STOP_PLAN = 32884,
    ID_TREE_STOP_ALL_MANUAL = 32885,
    ID_TREE_STOP_CHANNEL = 32886,
    ID_TREE_SINGLE_WINDOW = 32887,
    ID_TREE_MULTI_WINDOW = 32888,
    ID_TREE_STOP_LINKAGE = 2021,
};

class CFLDevice;
class CFLServer;
class IDeviceTreeHost;

// The panel's template (dialog 104), registered once before the first panel is created.
void RegisterDeviceTreeTemplate();
// The tree's context menu (148), registered when the panel loads its menus.
void RegisterDeviceTreeMenu();

// The edit box of a tree's label being edited (a favourite's rename): Enter commits it and Escape
// cancels it there, whatever rule a panel or the frame has for those keys.
bool IsTreeLabelEditor(HWND window);

class CDeviceTreeDlg : public CDialog {
public:
    CDeviceTreeDlg();
    ~CDeviceTreeDlg() override;

    BOOL Create(CWnd* parent);
    // The main view's grid the panel opens video in, the queue of the opens (the task runner) and
    // the main view's messages; until the grid is set nothing opens.
    void SetLiveView(ILiveGridView* grid, ITaskStepSink* steps, ILiveMessagePresenter* messages);
    // The application's side of the context menu's commands; until it is set the menu shows
    // without the device-logic library's states and its commands send nothing.
    void SetDeviceTreeHost(IDeviceTreeHost* host);

    void ResizePanel(int extraHeight);
    void SetFloatingLayout(bool floating) { floatingLayout = floating ? 1 : 0; }
    void ShowTabPage(int page);
    void SelectChannelItem(const char* deviceId, int channel);
    void OnRecordStarted(const char* deviceId, int channel);
    void OnRecordStopped(const char* deviceId, int channel);
    void RebuildSearchIndex();
    void OnOpenVideoResult(const LogicCommand& record);
    void OnCloseVideoResult(const LogicCommand& record);
    void OpenVideoById(int number);
    void OpenItemInNextWindow(HTREEITEM item);
    void OpenItemInPanes(HTREEITEM item, int stream);
    void OpenChannelSubStream(HTREEITEM item);
    void Search();

    // The context menu of an item, its texts and graying set; null when the item gets none.
    CMenu* PrepareContextMenu(HTREEITEM item);
    void OnTreeMenuCommand(UINT id);
    // Replies 417 and 418 of the device clock.
    void OnDeviceTimeReply(const LogicCommand& record);
    void OnVerifyTimeReply(const LogicCommand& record);
    CSelFavFolderDlg& FavoriteChooser() { return favoriteChooser; }

    CMyTreeCtrl& Tree() { return tree; }
    CUserFavoriteDlg& FavoritePage() { return favoritePage; }
    CUserHistoryDlg& HistoryPage() { return historyPage; }
    CDeviceTreeSearch& SearchState() { return search; }
    CSearchDLg& SearchDialog() { return searchDialog; }
    int CurrentPage() const { return currentPage; }
    // The button that shows a page (0 devices, 1 favourites, 2 history) in the layout of now.
    CWnd* PageButtonOf(int page) { return PageButton(floatingLayout != 0 ? 1 : 0, page); }
    int FillGeneration() const { return fillGeneration; }

    // The video-colour dialog of the main grid's panes; its window is made when first asked for.
    CColorDlg colorDlg;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

    LRESULT OnDeviceListChanged(WPARAM, LPARAM);
    LRESULT OnDeviceStateText(WPARAM deviceId, LPARAM);
    LRESULT OnServerStateText(WPARAM serverId, LPARAM);
    LRESULT OnChannelIconsRefresh(WPARAM, LPARAM);
    LRESULT OnServerStateRefresh(WPARAM, LPARAM);
    void OnTreeDoubleClick(NMHDR* header, LRESULT* result);
    void OnTreeExpanding(NMHDR* header, LRESULT* result);
    void OnTreePlaceRowsLater(NMHDR* header, LRESULT* result);
    void OnTreeInfoTip(NMHDR* header, LRESULT* result);
    void OnTreeBeginDrag(NMHDR* header, LRESULT* result);
    void OnTreeRightClick(NMHDR* header, LRESULT* result);
    void OnPageButton(UINT id);
    void OnCloseButton();
    void OnSearchButton();
    void OnSearchBoxDropDown();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);

private:
    void CreateSkinControls();
    void RefillSearchHistory();
    void ShowLayoutControls(bool floating);
    CxSkinButton* PageButton(int layout, int page);
    void LoadContextMenus();
    int TalkState(const char* deviceId);
    void SetTalkItem(CMenu* popup, CFLDevice* device);
    CMenu* PrepareServerMenu(CFLServer* server);
    CFLXmlNode* SelectedNode(HTREEITEM* itemOut);
    CFLDevice* ParentDevice(HTREEITEM item);
    void PostDeviceRecord(const LogicCommand& record);
    void ToggleDeviceLogin(CFLDevice& device, UINT id);
    void CloseDevicePanes(const char* deviceId);
    void StopServerLinkage(HTREEITEM item, CFLXmlNode* node);
    void AddSelectedToFavorites(CFLXmlNode* node);

    CTabCtrl tab;
    CMyTreeCtrl tree;
    CDeviceTreeSearch search;
    CSearchDLg searchDialog;
    CUserFavoriteDlg favoritePage;
    CUserHistoryDlg historyPage;
    LiveViewLinks liveView;
    IDeviceTreeHost* treeHost = nullptr;
    CSelFavFolderDlg favoriteChooser;
    CMenu contextMenu;
    CMenu serverMenu;
    CMenu serverAlarmMenu;
    // Page buttons Device, Favorite, History of the docked and then the floating layout, the
    // search button and the close button.
    std::array<CxSkinButton, 8> buttons;
    CSkinCbx searchBox;
    std::array<CStaticEx, 3> titles;
    HBRUSH inputBrush = nullptr;
    int currentPage = 0;
    int floatingLayout = 0;
    int extraHeight = 0;
    int fillGeneration = 0;
    // The organisation generation the tree shows and the one the search index was taken from;
    // none before the first fill.
    std::optional<std::uint64_t> shownGeneration;
    std::optional<std::uint64_t> indexedGeneration;
    // The drag of a tree item onto a pane.
    int dragging = 0;
    std::unique_ptr<CImageList> dragImage;
    HTREEITEM dragItem = nullptr;
    int dragGeneration = 0;
};
