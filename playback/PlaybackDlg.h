#pragma once
// The playback page (dialog 103): the organisation tree and the record list at the left, four
// playback panes in the video grid, the month calendar and the hour-and-minute bar below them,
// and the play strip. Picking a channel searches its recordings of the calendar's day into the
// record list of one pane (RecordSearch.*); its files are then played by the device-logic library
// (commands 502 to 506) with pause, speed, frame step and seek. The page reaches the program only
// through IPlaybackHost; the event window hands it its replies through the On...Reply operations.

#include "HMTimeSectionDlg.h"
#include "LocalFileForRoomDlg.h"
#include "PlaybackForRoomDlg.h"
#include "PlaybackHost.h"
#include "PlaybackSelection.h"
#include "RecordSearch.h"
#include "TreeFindIndex.h"
#include "WindowPlayState.h"
#include "YMTimeSectionDlg.h"
#include "devices/MyTreeCtrl.h"
#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "skin/ProcessListCtrl.h"
#include "skin/SkinButton.h"
#include "skin/SkinCbx.h"
#include "skin/SkinSlider.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

// Skinned controls of the page.
constexpr UINT IDC_PB_ORGANIZE = 145;
constexpr UINT IDC_PB_RECORD_LIST = 1024;
constexpr UINT IDC_PB_PLAY = 2003;
constexpr UINT IDC_PB_STOP = 1019;
constexpr UINT IDC_PB_FASTER = 1016;
constexpr UINT IDC_PB_SLOWER = 1017;
constexpr UINT IDC_PB_PAUSE = 1018;
constexpr UINT IDC_PB_SNAPSHOT = 1037;
constexpr UINT IDC_PB_CLIP = 1038;
constexpr UINT IDC_PB_STEP = 1039;
constexpr UINT IDC_PB_STOP_ALL = 1040;
constexpr UINT IDC_PB_SYNC_PLAY = 1041;
constexpr UINT IDC_PB_SPEAKER = 1042;
constexpr UINT IDC_PB_SLICE = 4948;
constexpr UINT IDC_PB_ZOOM = 5687;
constexpr UINT IDC_PB_FULL_SCREEN = 5053;
constexpr UINT IDC_PB_SOURCE = 1013;
constexpr UINT IDC_PB_TYPE = 1014;
constexpr UINT IDC_PB_CARD = 6037;
constexpr UINT IDC_PB_SEARCH_TEXT = 4707;
constexpr UINT IDC_PB_FIND_NEXT = 4708;
constexpr UINT IDC_PB_SLIDER = 5066;

constexpr int kPlaybackPanes = 4;
constexpr UINT kPlaybackTimer = 100;

class CPbToolDlg;

// A channel an alarm's linkage showed, to be played back: its device's id and the channel's number.
struct tagLinkedChannel {
    std::string deviceId;
    int channel = 0;
};

class CPlaybackDlg : public CDialog {
public:
    explicit CPlaybackDlg(IPlaybackHost& host);
    ~CPlaybackDlg() override;

    BOOL Create(CWnd* parent);

    // The container shows the page (initialised 1) and leaves it (everything stopped and emptied).
    void Activate();
    void Deactivate();
    bool IsInitialised() const { return initialised != 0; }

    void ShowTip(int colour, const std::wstring& text);
    void ShowNumberedTip(int number);

    // Record search (501).
    int SearchRecords(int range, int fromPlayChannelAtTime, std::int64_t time);
    void OnSearchRecordsReply(LogicCommand& record);
    void FillRecordList(int window);
    void RefreshTimeBars(int window);
    void RebuildSearchIndex();
    int GetSelectedRecordType();
    int GetSelectedSource();
    int GetSelectedListRow();
    // The selected pane's channel and the bars' time for the download page, when the pane has a
    // record list; otherwise the selection is left as it is.
    void GetPlaybackSelection(tagPlaybackSelection& selection);

    // Playing.
    int PlayRecordFile(int window, int fileId, std::int64_t start);
    int PlayRecordFileDirect(int window, int fileId, std::int64_t start);
    // Play on a paused window: on from where it stopped, at normal speed.
    int ResumePaused(int window);
    // A stream started anew brought to the speed its window shows.
    void ApplyWindowSpeed(int window);
    void PausePlayback(int window);
    int StopPlayback(int window, int fileId);
    void StopWindowPlayback(int window);
    void ResumeNormalSpeed(int window);
    void SeekPlayback(int window, int fileId, std::int64_t time, std::int64_t begin, std::int64_t end);
    // 1 when the channel's search was sent; -1 for a key the tree does not hold.
    int PlayChannelAtTime(const CString& key, int deviceFlag, std::int64_t time);
    // Plays the channels one after the other at that time, each in a pane of its own: the next
    // starts when the previous one's play reply arrives. Channels the user may not play back are
    // passed over.
    void PlayLinkedChannels(std::int64_t time, const std::vector<tagLinkedChannel>& channels);
    bool IsLinkedMode() const { return linkedMode != 0; }
    void MuteChannelSound(const char* deviceId, int channel);

    void OnPlayRecordReply(const LogicCommand& record);
    void OnPauseReply(const LogicCommand& record);
    void OnStopPlayReply(const LogicCommand& record);
    void OnPlayProgressReply(const LogicCommand& record);
    // The grid's marks after a reply the page took: a pane that plays is busy (502), one that
    // stopped is idle again (504).
    void MarkPaneForReply(const LogicCommand& record);

    // The buttons' handlers, which the full-screen tool bar calls too.
    afx_msg void OnPlay();
    afx_msg void OnStop();
    afx_msg void OnPause();
    afx_msg void OnFaster();
    afx_msg void OnSlower();
    afx_msg void OnStepFrame();
    afx_msg void OnStopAll();
    afx_msg void OnSyncPlay();
    afx_msg void OnFindNext();
    afx_msg void OnClipRecord();
    afx_msg void OnCapturePicture();
    void StartClipRecord(int window);
    void StopClipRecord(int window);
    void EnableButtons(int mode);
    void UpdateButtonsForWindow(int window);
    void ShowWindowStatus(int window, bool querying);
    // Every change of a window's play state shows in its status line, whether a reply follows or not.
    void SetPlayState(int window, int playState);
    void SelectPane(int pane);
    int FindPaneByHandle(int windowHandle);
    int GetSelectedWindowHandle();
    long PaneHandle(int pane);

    // The media player's callbacks, on the player's threads: the first only marks the window's
    // file as indexed, the second only posts WM_PLAYER_NOTIFY to the page.
    static void OnPlayerFileIndexed(long port, void* user);
    static void OnPlayerFileEnd(long port, void* user);

    // What tests and the container read.
    const tagWindowPlayState& Window(int index) const { return windows[static_cast<std::size_t>(index)]; }
    int SelectedWindow() const { return selectedWindow; }
    bool IsReady() const { return ready != 0; }
    const std::wstring& StatusText() const { return statusText; }
    int StatusWindow() const { return statusWindow; }
    CPbToolDlg* ToolBar() { return toolBar.get(); }
    bool IsZoomMode() const { return zoomMode != 0; }
    // The region-zoom windows: device records through the device-logic library, platform records
    // (played by the media player) through the player.
    CPlaybackForRoomDlg& ZoomWindow() { return zoomWindow; }
    CLocalFileForRoomDlg& PlayerZoomWindow() { return playerZoomWindow; }
    // Hides both zoom windows, which switches their zoom off.
    void HideZoomWindows();
    // Grid event 7 in zoom mode: the rectangle a pane was dragged over, in its client pixels.
    void OnGridZoomRect(long pane, long left, long top, long right, long bottom, short flag);
    // The volume bar of the page or of its tool bar clicked at level pixels of a bar width wide.
    void SetVolumeLevel(int level, int width);
    afx_msg void OnZoomMode();
    int ButtonMode() const { return buttonMode; }
    CMyTreeCtrl& Tree() { return tree; }
    CProcessListCtrl& RecordList() { return recordList; }
    CYMTimeSectionDlg& Calendar() { return calendar; }
    CHMTimeSectionDlg& TimeBar() { return timeBar; }
    CSkinSlider& Slider() { return slider; }
    CWnd& Grid() { return grid; }
    void SetFullScreenState(int on);
    int fullScreen = 0;
    // Slice analysis of the selected window's channel at the bars' moment (command 4948): the
    // container opens its slice-analysis page through openSliceAnalysis, and the page's mark
    // stays until that page is left.
    afx_msg void OnSliceAnalysis();
    std::function<void(const char* deviceId, int channel, std::int64_t time)> openSliceAnalysis;
    bool IsSliceAnalysisOpen() const { return sliceAnalysis != 0; }
    void ClearSliceAnalysisMark() { sliceAnalysis = 0; }
    // The container's full-screen switch, which the page's button and Escape in full screen call.
    std::function<void()> toggleFullScreen;
    afx_msg void OnFullScreen();

    static constexpr RECT kStatusRect{791, 590, 995, 610};
    static constexpr RECT kVolumeRect{706, 593, 770, 605};

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    afx_msg void OnDestroy();
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);
    afx_msg void OnShowTree();
    afx_msg void OnShowList();
    afx_msg void OnTypeChanged();
    afx_msg void OnTreeSelChanged(NMHDR* notify, LRESULT* result);
    afx_msg void OnTreeDblClk(NMHDR* notify, LRESULT* result);
    afx_msg void OnTreeInfoTip(NMHDR* notify, LRESULT* result);
    afx_msg void OnListDblClk(NMHDR* notify, LRESULT* result);
    afx_msg void OnListClick(NMHDR* notify, LRESULT* result);
    afx_msg void OnListItemChanged(NMHDR* notify, LRESULT* result);
    afx_msg void OnSearchDropDown();
    afx_msg LRESULT OnDeviceListChanged(WPARAM, LPARAM);
    afx_msg LRESULT OnDeviceStateText(WPARAM, LPARAM);
    afx_msg LRESULT OnChannelIconsRefresh(WPARAM, LPARAM);
    afx_msg LRESULT OnSliderMoved(WPARAM, LPARAM);
    afx_msg LRESULT OnTimelinePick(WPARAM, LPARAM);
    afx_msg LRESULT OnTimeSectionChanged(WPARAM, LPARAM);
    afx_msg LRESULT OnTimeSectionJump(WPARAM, LPARAM);
    afx_msg LRESULT OnPlayerNotify(WPARAM, LPARAM);
    afx_msg LRESULT OnOutsideNextFile551(WPARAM, LPARAM lParam) { return OnOutsideNextFile(WM_USER + 551, lParam); }
    afx_msg LRESULT OnOutsideNextFile555(WPARAM, LPARAM lParam) { return OnOutsideNextFile(WM_USER + 555, lParam); }
    afx_msg LRESULT OnOutsideNextFile557(WPARAM, LPARAM lParam) { return OnOutsideNextFile(WM_USER + 557, lParam); }
    afx_msg LRESULT OnOutsideNextFile558(WPARAM, LPARAM lParam) { return OnOutsideNextFile(WM_USER + 558, lParam); }
    afx_msg LRESULT OnOutsideNextFile559(WPARAM, LPARAM lParam) { return OnOutsideNextFile(WM_USER + 559, lParam); }
    LRESULT OnOutsideNextFile(UINT code, LPARAM lParam);
    afx_msg void OnGridClick();
    afx_msg void OnGridDblClick();
    afx_msg void OnGridRightClick(long, long, long);
    afx_msg void OnGridMouseMove(short button, short shift, long x, long y);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void CreateSkinControls();
    void InitGrid();
    void InitLists();
    void LayoutControls(int width, int height);
    void ShowControls(bool show);
    void ShowLeftPanel(int mode);
    void RepaintStatus();
    void RepaintVolume();
    void OnPaneChange(bool refillList);
    void SelectListRowByFileId(int window, int fileId);
    int ChooseWindowForChannel(const char* deviceId, int channel);
    std::wstring T(const wchar_t* key) { return host.TranslateText(key); }
    std::int64_t CalendarDayAt(const TimeOfDay& time);
    // True when a file of the window was started or sought.
    bool PlayAtTime(int window, std::int64_t time);
    void PlayNextAfterEnd(int window, int fileId);
    void WriteRecordQueryLog(int window, const RecordSearchReply& reply, bool failed);
    void WritePlaybackLog(int code, int window, int fileId, int result);
    void RunSyncStep();
    bool IsPlatformRecord(int window) const;
    // The platform path: the window's file played through the media player.
    int StartPlayerFile(int window, const tagWindowRecordFile& entry, std::int64_t start, long handle, bool fresh);
    void ClosePlayer(int window);
    void MarkPlayerPane(long handle, bool on);
    void PostPlayRequest(int requestId, const tagWindowRecordFile& entry, long handle, const tagWindowPlayState& state,
                         std::int64_t start);
    void PlayerSeek(int window, const tagRecordFile& item, std::int64_t time);
    void PlayNextPlayerFile(int window);
    void ShowPlayerProgress();
    void WriteFileLog(int code, int window, int failed, const wchar_t* action, const CString& path);

    IPlaybackHost& host;
    std::array<tagWindowPlayState, kPlaybackPanes> windows;
    CMyTreeCtrl tree;
    CProcessListCtrl recordList;
    CWnd grid;
    CYMTimeSectionDlg calendar;
    CHMTimeSectionDlg timeBar;
    CSkinSlider slider;
    CSkinCbx sourceCombo;
    CSkinCbx typeCombo;
    CSkinCbx cardCombo;
    CSkinCbx searchCombo;
    CxSkinButton organizeButton, listButton, playButton, stopButton, fasterButton, slowerButton, pauseButton,
        snapshotButton, clipButton, stepButton, stopAllButton, syncButton, speakerButton, sliceButton, zoomButton,
        fullScreenButton, findNextButton;
    CFont comboFont;
    HBITMAP background = nullptr;
    HBRUSH dialogBrush = nullptr;
    HBRUSH searchBrush = nullptr;
    HBRUSH labelBrush = nullptr;  // the labels' background: the skin beneath them
    HCURSOR zoomCursor = nullptr;

    int selectedWindow = 0;
    int enlarged = 0;
    int leftPanelMode = 1;
    int initialised = 0;
    int ready = 1;
    int lastRequestId = 0;
    int atTimeRequestId = -1;
    std::int64_t atTimeBegin = 0;
    int statusWindow = 0;
    std::wstring statusText;
    int savedSpeed = kSpeedNormal;
    int buttonMode = 0;
    int frameStepFlag = 0;
    int zoomMode = 0;
    int sliceAnalysis = 0;
    CPlaybackForRoomDlg zoomWindow;
    CLocalFileForRoomDlg playerZoomWindow;
    // Ends the zoom a pane's picture has, by the way the pane plays.
    void CloseZoomView(int pane);
    std::unique_ptr<CPbToolDlg> toolBar;
    // The file each window's running clip recording writes, named again in the stop's log.
    std::array<CString, kPlaybackPanes> clipPaths;
    std::list<std::wstring> cardHistory;
    // "Find next" over the tree's department, device and channel items.
    CTreeFindIndex findIndex;
    // Synchronous play: the panes still to be started, one at a time, 2 seconds apart, so the
    // page keeps answering in between.
    struct SyncStep {
        int window;
        std::int64_t time;
        bool restart;
    };
    std::deque<SyncStep> syncQueue;
    UINT_PTR syncTimer = 0;
    // The linked channels still to be played, at linkedTime, while linkedMode is on.
    std::deque<tagLinkedChannel> linkedQueue;
    std::int64_t linkedTime = 0;
    int linkedMode = 0;
    void PlayNextLinkedChannel();
    bool LinkedChannelKey(const tagLinkedChannel& linked, CString& key, int& deviceFlag);
};
