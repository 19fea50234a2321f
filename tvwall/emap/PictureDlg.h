#pragma once
// The electronic map window (dialog 133): a tree of the organisation's maps with the cameras and
// alarm devices the user may see, the map control drawing the current map, a one-pane video pane,
// alarm flashing, the search box and the download of the map document and pictures. It reaches
// the program only through IMapHost.

#include "Chartix.h"
#include "MapBmp.h"
#include "MapHost.h"
#include "VideoDlg.h"

#include "model/XMLMaps.h"
#include "mfc/AfxWin.h"

#include <deque>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

constexpr UINT IDD_PICTURE_DLG = 133;
constexpr UINT IDC_MAP_TREE = 1106;
constexpr UINT IDC_MAP_CONTROL = 32683;
constexpr UINT IDC_MAP_VIDEO = 1002;
constexpr UINT IDR_MAP_CAMERA_MENU = 144;
constexpr UINT IDR_MAP_VIDEO_MENU = 140;
constexpr UINT IDR_MAP_PIC_MENU = 182;

// A channel of the map's video: the pane's, or the one a menu acts on.
struct tagMapChannel {
    char deviceId[128];
    std::int32_t channel;
    std::int32_t stream;
    std::int32_t open;
};
static_assert(sizeof(tagMapChannel) == 140);

struct tagMapSearchItem {
    int type;  // 1 map, 2 camera, 6 alarm device
    HTREEITEM item;
    CString text;
};

// The alarm kind of an alarm type of the alarm engine's reports; -1 for none.
int AlarmTypeToKind(int alarmType);

class CPictureDlg : public CDialog {
public:
    explicit CPictureDlg(IMapHost& host);
    ~CPictureDlg() override;

    // Template 133 and menus 140, 144 and 182 are registered beforehand.
    BOOL Create(CWnd* parent);
    // The window, hidden and without parent, made at the map's first showing. Until then the map
    // keeps the document it is sent; when the window is made the document fills the control and
    // the tree, whose objects take their devices' states and alarms as the library knows them
    // then. True when the window exists.
    bool MakeWindow();
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* message) override;

    // Called by the dispatcher and the other windows.
    void OnLogicMessage(const LogicCommand& record);
    void ShowAlarmOnMap(const LogicCommand& record);
    void ClearAlarmOnMap(const LogicCommand& record);
    void LoadMapsOnce();
    void HideMapWindow();
    void ToggleFullScreen();
    void ToggleVideoFullScreen();
    void UpdateVideoMenu();
    XMLCamera* FindCameraOnMaps(const char* deviceId, int channel);
    bool GoToCamera(const char* deviceId, int channel);
    // The bottom tool bar's show: loads when marked, places the window at the given rectangle and
    // shows it.
    void ShowFromToolbar(const RECT& place);

    // Buttons.
    void OnQuit();
    void OnHide();
    void OnSearch();
    void OnSendButton();
    void OnSendToMainView();
    void OnTogglePtz();
    void OnMapTalk();
    void CloseMapVideo();

    // The document and the tree.
    int LoadMapDocument();
    void BuildMapTree();
    int AddMapChildren(XMLImage* map, HTREEITEM item);
    void BuildHostTypeIconMap();
    void RefreshObjectStates(bool oneDevice, const char* deviceId, int objectType, int idmsChannel);
    void SelectCameraInTree(const char* cameraId);
    void SelectMapInTree(int mapId);
    void SelectAlarmDeviceInTree(const char* alarmDeviceId);
    XMLImage* FindMapById(int mapId);
    void GetObjectTip(const char* key, long type, long index, char* buffer, int bufferSize);
    void OnQueryDeviceKind(const char* deviceId, long* kind);

    // Alarms.
    // A camera's flash for one more alarm kind; false when a flash was needed and the map could
    // not start it.
    bool StartCameraFlash(XMLCamera* camera, int kind, long reserved = 0);
    void StopCameraFlash(XMLCamera* camera, int kind);
    void StartAlarmDeviceFlash(XMLAlarmDev* device, long reserved = 0);
    void StopAlarmDeviceFlash(XMLAlarmDev* device);
    void OnFlashEnded(long handle, long objectId);
    void OnDeviceAlarm(const LogicCommand& record);

    // Video.
    void OpenCameraVideo(int cameraId, const char* deviceId);
    void SetPaneChannel(int stream, const char* deviceId, int channel);
    void ShowVideoFailure(int kind);
    void SetCameraItemVideoIcon(const LogicCommand& record, int open);
    void SendToMainView();
    void SendToPlayback();
    void OnPlayVideo();
    void SendPtzCommand(int command, int value);

    // Download.
    int SaveDownloadedMapXml(const char* data, int length);
    void RequestMapPicture(int mapId, const char* urlRoot, const char* picture);
    void OnMapPictureNeeded(int mapId, const char* image, int mode);

    // What tests and the host look at.
    IMapHost& host;
    CMapTreeCtrl mapTree;
    XMLMaps maps;
    std::map<HTREEITEM, int> itemKinds;
    std::map<std::string, long> alarmDeviceFlashes;
    std::map<std::string, std::set<int>> cameraKinds;
    std::map<std::string, long> cameraFlashes;
    BYTE shown = 0;
    BYTE loaded = 0;
    BYTE reloadMark = 1;
    BYTE mapFullScreen = 0;
    int paneFullScreen = 0;
    CRect savedWindowRect;
    CRect paneSavedWindowRect;
    CRect savedMapRect;
    CMenu cameraMenu;
    CMenu videoMenu;
    CMenu picMenu;
    CMapBmp skin;
    // Plays the camera opened while the map is full screen, above its icon.
    CVideoDlg popupVideo;
    // The window's rectangle at its last move, which the pop-up follows.
    CRect lastMoveRect;
    // The pop-up has stood over the map once: its place is there to come back to.
    bool popupPlaced = false;
    std::list<int> otherMapDownloads;    // list A
    std::list<int> openingMapDownloads;  // list B
    struct PictureRequest {
        int kind = 0;
        ULONGLONG askedAt = 0;
    };
    std::map<int, PictureRequest> picturesInFlight;
    CChartix mapControl;
    CWnd videoPane;
    tagMapChannel paneChannel{};
    tagMapChannel menuTarget{};
    std::deque<CString> searchHistory;
    std::vector<tagMapSearchItem> searchIndex;
    CString searchText;
    std::vector<HTREEITEM> searchResults;
    std::size_t resultCursor = 0;
    HTREEITEM lastShownItem = nullptr;
    HTREEITEM lastRightClicked = nullptr;
    bool rightClickOnButton = false;
    bool panePtz = false;
    std::map<CString, int> hostTypeIcons;
    std::vector<CString> hostTypeOrder;
    ULONGLONG lastSendAt = 0;
    bool anySend = false;
    CString pictureFolder;
    CString mapXmlPath;

    // The window id of the video pane.
    long PaneWindowId();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnClose();
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnInitMenuPopup(CMenu* menu, UINT index, BOOL systemMenu);
    afx_msg void OnTreeClick(NMHDR* header, LRESULT* result);
    afx_msg void OnTreeDblClk(NMHDR* header, LRESULT* result);
    afx_msg void OnTreeRClick(NMHDR* header, LRESULT* result);
    afx_msg void OnSearchDropDown();
    afx_msg void OnFullScreenButton();
    afx_msg void OnCloseButton();
    afx_msg void OnPaneFullScreen();
    afx_msg void OnPaneRestore();
    afx_msg void OnSendToPlaybackMenu();
    afx_msg void OnPlayVideoMenu();
    afx_msg void OnPtzMenu();
    afx_msg void OnTalkMenu();
    afx_msg void OnSendMenu();
    DECLARE_MESSAGE_MAP()

    // Map control events.
    void OnMapCameraSelected(long cameraId, LPCTSTR deviceId);
    void OnMapSubMapSelected(long mapId, long flag);
    void OnMapCameraDblClicked(long cameraId, LPCTSTR deviceId);
    void OnMapPictureNeededEvent(long mapId, LPCTSTR root, LPCTSTR picture);
    void OnMapMapSelected(short mapId, short reserved);
    void OnMapAlarmDeviceSelected(LPCTSTR id, short type, unsigned long reserved);
    void OnMapCameraRightClicked(LPCTSTR deviceId, long x, long cameraId);
    void OnMapObjectTipNeeded(LPCTSTR key, long type, long index, char* buffer);
    void OnMapFlashEnded(long handle, long objectId);
    void OnMapRecordPictureNeeded(long record, long mode, long, LPCTSTR, long, long);
    void OnMapFullScreenRequested();
    void OnMapDeviceKindQuery(LPCTSTR deviceId, long* kind);
    // Video pane events.
    void OnPaneDblClick();
    void OnPaneRightClick(long, long, long);
    void OnPanePtzGesture(long index, short command, short speed);
    void OnPaneClick();
    DECLARE_EVENTSINK_MAP()

private:
    void LayoutFixed();
    CString HostTypeNames() const;
    void ShowDocumentInWindow();
    void ApplyWindowRegion(bool rounded);
    void PlaceVideoPane();
    // Puts the pop-up video centred above the camera's icon on the map, kept on the screen. When the
    // icon is not on the map shown, the pop-up goes back where it stood last (centred over the map
    // the first time).
    void PlacePopupOverCamera(const CString& cameraId);
    void ClearTree();
    void TranslateMenu(CMenu& menu, std::initializer_list<const wchar_t*> keys);
    XMLCamera* CameraOfChannel(const char* deviceId, int number, bool ipcRule);
    XMLCamera* FindCameraInMaps(const char* cameraId);
    HTREEITEM FindItemOf(int kind, const void* object);
    void SelectItem(HTREEITEM item);
    int CameraImage(const XMLCamera& camera, int deviceState, int videoState);
    bool IsIpcCamera(const XMLCamera& camera);
    void ShowTreeItemLikeClick(HTREEITEM item);
    void PostOpen(long windowId, const char* deviceId, int channel, int stream, long kind, long mode);
    bool ActiveLiveStream(long windowId, LogicStreamInfo* found = nullptr);
    void CollectMapChannels(XMLImage* map, std::vector<std::pair<std::string, int>>& channels, int limit);
    void FillSearchHistory();
    void PlaceForAlarm();
    CRect MonitorOfWindow();
    void ForgetStalePictureRequests();
};
