#pragma once
// The playback module's local-recording page (dialog 213): the organisation tree and the search
// controls at the left, the picture area and the player's buttons, the found files in a list at
// the bottom. A search walks the day folders of the chosen user under the file type's root on
// its own thread (CLocalSearchWorker), which hands its rows to this page; only the page's thread
// fills the list, the result store and the captions. Files are deleted with their voice-talk
// partners. The page reaches the program only through IPlaybackHost.
//
// The player (LocalFilePlayer.cpp) plays a listed or opened file: recordings through the media
// player into the one pane of the page's video grid, voice-talk files through two audio players
// (".src" what was said, ".des" what came back; a recording's partners of those names play with
// it), snapshots in the picture area. Timer 1 follows the position each second and plays the next
// row in play-all mode; timer 2 feeds the conversion of downloads into AVI files while any wait.

#include "LocalAviConversion.h"
#include "LocalFSearchBmp.h"
#include "LocalFileForRoomDlg.h"
#include "LocalPlayerRules.h"
#include "LocalSearchWorker.h"
#include "PlaybackHost.h"
#include "TreeFindIndex.h"
#include "devices/MyTreeCtrl.h"
#include "mfc/AfxWin.h"
#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "skin/ProcessListCtrl.h"

#include <cstdint>
#include <map>
#include <string>

class CFLXmlNode;
class CVelaMPlayer;
class IKPAutioPlayer;

class CLocalFileSearchDlg : public CDialog {
public:
    explicit CLocalFileSearchDlg(IPlaybackHost& host);
    ~CLocalFileSearchDlg() override;

    BOOL Create(CWnd* parent);

    // From the container before the module closes: 0 the page has closed down, 1 it stays.
    int CanClose();
    // From the container each time the module opens: the logged-in user, and for a user with
    // every right the other users' folders.
    void FillUserList();
    void RebuildSearchIndex();

    afx_msg void OnSearch();
    afx_msg void OnDeleteFile();
    afx_msg void OnFindNext();

    // The player.
    afx_msg void OnPlay();
    afx_msg void OnPause();
    afx_msg void OnStop();
    afx_msg void OnFast();
    afx_msg void OnSlow();
    afx_msg void OnFrameForward();
    afx_msg void OnFrameBackward();
    afx_msg void OnSnapshot();
    afx_msg void OnMute();
    afx_msg void OnOpenFile();
    afx_msg void OnPlayAll();
    afx_msg void OnMulti();
    afx_msg void OnToAvi();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnSliderMoved(WPARAM, LPARAM);
    // Plays a recording into the pane, or a voice-talk file, with the ".src" and ".des" partners
    // that lie beside it; a file that is neither says "Open file failed!".
    void PlayFile(const std::wstring& path);
    // Plays a row as a double-click does.
    void PlayRow(int row);
    // Grid event 7 in multi mode: the rectangle dragged over the pane, in its client pixels.
    void OnZoomRectangle(long pane, long left, long top, long right, long bottom, short flag);

    // What tests and the container read.
    CMyTreeCtrl& Tree() { return tree; }
    CProcessListCtrl& ResultList() { return resultList; }
    CLocalFSearchBmp& Skin() { return skin; }
    CMenu& PopupMenu() { return popupMenu; }
    CDateTimeCtrl& StartDate() { return startDate; }
    CDateTimeCtrl& StartTime() { return startTime; }
    CDateTimeCtrl& EndDate() { return endDate; }
    CDateTimeCtrl& EndTime() { return endTime; }
    bool IsSearching() const { return searching != 0; }
    const tagLocalSearchParams& SearchParams() const { return params; }
    // The stored path of a row's file; empty when the row has none.
    std::wstring RowPath(int row);
    std::wstring MessageText();
    // Waits for the running search to end by itself (tests) and takes its rows.
    bool WaitForSearch(DWORD waitMs);

    // The player's state, for tests.
    int PlayState() const { return playState; }
    int PlayKind() const { return playKind; }
    long Port() const { return port; }
    int SpeedStep() const { return speedStep; }
    int Volume() const { return volume; }
    bool IsMuted() const { return mute != 0; }
    bool IsMulti() const { return multi != 0; }
    bool IsPlayingAll() const { return playAll != 0; }
    int PlayAllRow() const { return playAllRow; }
    const LocalButtonStates& ButtonStates() const { return buttonStates; }
    int ButtonRow() const { return buttonRow; }
    std::wstring CurrentFile() const { return currentFile; }
    IKPAutioPlayer* SaidPlayer() { return srcPlayer; }
    IKPAutioPlayer* HeardPlayer() { return desPlayer; }
    CWnd& Grid() { return grid; }
    // The window id of the grid's one pane; 0 without a grid.
    std::int32_t PaneWindowId();
    CLocalFileForRoomDlg& ZoomHost() { return zoomHost; }
    CLocalAviConversion& Conversion() { return conversion; }
    // The status line for the playing file (empty unless playing or paused), with its position.
    std::wstring BuildStatusText(int& position);
    // The snapshot of the playing picture; false when nothing plays or the file cannot be written.
    bool CaptureSnapshot();

    static constexpr RECT kVolumeRect{933, 545, 992, 553};
    static constexpr UINT kPositionTimer = 1;
    static constexpr UINT kConversionTimer = 2;

    static constexpr UINT kSearchRowsMessage = WM_USER + 1401;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);
    afx_msg void OnDestroy();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    afx_msg void OnListDblClk(NMHDR* notify, LRESULT* result);
    afx_msg void OnFindDropDown();
    afx_msg void OnListRClick(NMHDR* notify, LRESULT* result);
    afx_msg void OnTreeInfoTip(NMHDR* notify, LRESULT* result);
    afx_msg LRESULT OnDeviceListChanged(WPARAM, LPARAM);
    afx_msg LRESULT OnDeviceStateText(WPARAM, LPARAM);
    afx_msg LRESULT OnChannelIconsRefresh(WPARAM, LPARAM);
    afx_msg LRESULT OnSearchRows(WPARAM, LPARAM);
    afx_msg LRESULT OnIgnoredTrue(WPARAM, LPARAM) { return 1; }
    afx_msg LRESULT OnIgnoredFalse(WPARAM, LPARAM) { return 0; }
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    std::wstring T(const wchar_t* key) { return host.TranslateText(key); }
    void InitList();
    void ShowMessage(const std::wstring& text);
    void SetSearchCaption(const wchar_t* key);
    void AddRows();
    void EndSearch();
    std::wstring RootFolder(int fileType);
    std::int64_t ComposeTime(CDateTimeCtrl& date, CDateTimeCtrl& time);
    void CollectDepartmentIds(CFLXmlNode* department);
    void RenumberRows();
    int NextRowKey();

    // The player (LocalFilePlayer.cpp).
    void InitGrid();
    void InitPlayer();
    void ClosePort();
    void MarkPane(bool busy);
    void SetZoomMode(long mode);
    void ApplySound();
    void UpdateButtons(int row);
    // Fast or Slow on the open recording, with the partner sound only at the normal speed.
    void StepSpeed(BOOL (CVelaMPlayer::*step)(long, int*));
    void RestorePictureArea(bool clearText);
    void ShowPicture(const std::wstring& path);
    void StartPath(const std::wstring& path);
    void PlayNextInList();
    void EndOfFile();
    void OnPositionTimer();
    void OnConversionTimer();
    void AudioPlay(bool said, bool heard);
    void AudioPause(bool said, bool heard);
    void RepaintVolume();
    void SetSliderPosition(int position);
    int SliderPosition() const { return skin.playSlider.position; }
    int FirstSelectedRow();

    IPlaybackHost& host;
    CLocalFSearchBmp skin;
    CMyTreeCtrl tree;
    CProcessListCtrl resultList;
    CDateTimeCtrl startDate, startTime, endDate, endTime;
    CMenu menu;
    CMenu popupMenu;
    CLocalSearchWorker worker;
    tagLocalSearchParams params;
    std::wstring searchUser;
    int searching = 0;
    std::map<int, std::wstring> resultStore;
    int rowKey = 0;
    CTreeFindIndex findIndex;
    int playAll = 0;
    int playAllRow = -1;

    CWnd grid;
    CLocalFileForRoomDlg zoomHost;
    IKPAutioPlayer* srcPlayer = nullptr;
    IKPAutioPlayer* desPlayer = nullptr;
    // Which audio player holds a file of the one playing now.
    bool srcLoaded = false;
    bool desLoaded = false;
    int playState = kLocalPlayNone;
    int playKind = 0;
    long port = -1;
    int speedStep = 0;
    int frameMarker = 0;
    int volume = 65535;
    int mute = 0;
    int multi = 0;
    std::wstring currentFile;
    int buttonRow = 0;
    LocalButtonStates buttonStates{};
    CLocalAviConversion conversion;
    HBRUSH searchBrush = nullptr;
    HBRUSH darkBrush = nullptr;
};
