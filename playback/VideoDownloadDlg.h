#pragma once
// The playback module's download page (dialog 111): the organisation tree and the search
// controls at the left, the found record files in a list with their status and progress, the
// day calendar, the hour-and-minute bar and the download window's two times below. A search
// (501, requester 2) fills the download queue; the operator queues files, which are downloaded
// one at a time: device records by the device-logic library (509 to 511), platform records by
// the page's own chunked copy on its timer. The page reaches the program only through
// IPlaybackHost; the event window hands it its replies through the On...Reply operations.

#include "DownloadFiles.h"
#include "DownloadQueue.h"
#include "HMTimeSectionDlg.h"
#include "PlaybackHost.h"
#include "PlaybackSelection.h"
#include "TreeFindIndex.h"
#include "YMTimeSectionDlg.h"
#include "devices/MyTreeCtrl.h"
#include "mfc/AfxWin.h"
#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "skin/ProcessListCtrl.h"
#include "skin/SkinButton.h"
#include "skin/SkinCbx.h"

#include <cstdint>
#include <string>

constexpr UINT IDC_DL_SOURCE = 1026;
constexpr UINT IDC_DL_TYPE = 1027;
constexpr UINT IDC_DL_START = 1050;
constexpr UINT IDC_DL_END = 1196;
constexpr UINT IDC_DL_SEARCH_TEXT = 4709;
constexpr UINT IDC_DL_FIND_NEXT = 4710;
constexpr UINT ID_DL_START_DOWNLOAD = 10012;
constexpr UINT ID_DL_END_DOWNLOAD = 10013;
constexpr UINT kDownloadCopyTimer = 100;
constexpr int kRequesterDownload = 2;

class CPlaybackDlg;

class CVideoDownloadDlg : public CDialog {
public:
    explicit CVideoDownloadDlg(IPlaybackHost& host);
    ~CVideoDownloadDlg() override;

    BOOL Create(CWnd* parent);
    // The module's playback page, whose panes stop playing a channel that is downloaded and whose
    // record list's selection the file list follows.
    void SetPlaybackPage(CPlaybackDlg* page) { playbackPage = page; }

    // From the container: the first opening (mode 2), or the playback page's channel (mode 1).
    void OnActivatePage(const tagPlaybackSelection& selection);
    // 1 refuses closing the module; 0 has closed the page down (downloads stopped, list emptied).
    int ConfirmClose();

    void ShowTip(int colour, const std::wstring& text);
    void ShowNumberedTip(int number);
    void RebuildSearchIndex();

    // Record search: 0 the calendar's whole day, 1 the hour bar's range.
    int SearchRecords(int range);
    void OnSearchRecordsReply(LogicCommand& record);

    // Transfers.
    int StartNextDownload(int queueIndex);
    int StopDownload(int queueIndex, std::uint32_t key);
    std::wstring GetDefaultSavePath();
    std::wstring BuildLocalFileName(const tagDownloadItem& item);
    void SetRowStatus(std::uint32_t key, int state);
    void OnStartDownloadReply(LogicCommand& record);
    void OnDownloadProgressReply(const LogicCommand& record);
    void OnStopDownloadReply(const LogicCommand& record);

    afx_msg void OnStartDownload();
    afx_msg void OnEndDownload();
    afx_msg void OnFindNext();

    // What tests and the container read.
    const tagDownloadQueue& Queue() const { return queue; }
    CProcessListCtrl& FileList() { return fileList; }
    CMyTreeCtrl& Tree() { return tree; }
    CYMTimeSectionDlg& Calendar() { return calendar; }
    CHMTimeSectionDlg& TimeBar() { return timeBar; }
    CSkinCbx& SourceCombo() { return sourceCombo; }
    CSkinCbx& TypeCombo() { return typeCombo; }
    CSkinCbx& SearchCombo() { return searchCombo; }
    CMenu& PopupMenu() { return popupMenu; }
    std::int64_t StartTime() const { return startTime; }
    std::int64_t EndTime() const { return endTime; }
    bool IsActivated() const { return activated != 0; }
    bool IsSearchDone() const { return searchDone != 0; }
    const CPlatformFileCopy& Copy() const { return copy; }
    std::wstring PendingText();
    // The list's row of an item key, -1 when none.
    int RowOfKey(std::uint32_t key);
    // Fills the pop-up's item states as WM_INITMENUPOPUP does.
    void UpdatePopupItems();

    static constexpr RECT kPendingRect{791, 590, 995, 610};

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);
    afx_msg void OnInitMenuPopup(CMenu* menu, UINT index, BOOL system);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    afx_msg void OnStartButton();
    afx_msg void OnEndButton();
    afx_msg void OnSearchDropDown();
    afx_msg void OnListDblClk(NMHDR* notify, LRESULT* result);
    afx_msg void OnListRClick(NMHDR* notify, LRESULT* result);
    afx_msg void OnTreeDblClk(NMHDR* notify, LRESULT* result);
    afx_msg void OnTreeInfoTip(NMHDR* notify, LRESULT* result);
    afx_msg void OnPickerChanged(NMHDR* notify, LRESULT* result);
    afx_msg LRESULT OnDeviceListChanged(WPARAM, LPARAM);
    afx_msg LRESULT OnDeviceStateText(WPARAM, LPARAM);
    afx_msg LRESULT OnChannelIconsRefresh(WPARAM, LPARAM);
    afx_msg LRESULT OnListClickDone(WPARAM, LPARAM);
    afx_msg LRESULT OnTimelinePick(WPARAM, LPARAM);
    afx_msg LRESULT OnTimeSectionChanged(WPARAM, LPARAM);
    afx_msg LRESULT OnTimeSectionJump(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void CreateSkinControls();
    void InitList();
    void LayoutControls(int width);
    std::wstring T(const wchar_t* key) { return host.TranslateText(key); }
    int SelectedSource();
    int SelectedRecordType();
    std::int64_t CalendarDayAt(int hour, int minute, int second);
    void MoveTimeBarTo(std::int64_t time);
    void RefreshTimeline();
    void RefillFileList();
    void ClearFileList();
    void WriteRowColumns(int row, const tagDownloadItem& item);
    void ShowRowAtTime(std::int64_t t);
    void SelectRowsInRange(std::int64_t start, std::int64_t end);
    void SelectRowOfPlaybackPage();
    bool TakeTimesFromSelection();
    bool AnySelectedPending();
    void WriteTimesToPickers();
    void ReadTimesFromPickers();
    void SelectTreeChannel(const char* deviceId, int channel);
    void ResetTimes(int day, int month, int year);
    void QueueRow(int row, const std::wstring& savePath, bool narrow);
    // The queued item's save path stored; false (and the operator told) when it is too long.
    bool SetQueued(std::uint32_t key, const std::wstring& savePath);
    void FailItem(std::uint32_t key, const std::wstring& text);
    void FinishItem(std::uint32_t key);
    void RepaintPending();
    void SendStopRequest(const tagDownloadItem& item);
    void StopWindowPlaybacks(const tagDownloadItem& item);
    bool EventForThisPage(const LogicCommand& record, std::uint32_t& key) const;
    void EmptyAll();

    IPlaybackHost& host;
    CMyTreeCtrl tree;
    CProcessListCtrl fileList;
    CSkinCbx sourceCombo;
    CSkinCbx typeCombo;
    CxSkinButton startButton;
    CxSkinButton endButton;
    CxSkinButton findButton;
    CSkinCbx searchCombo;
    CMenu menuBar;
    CMenu popupMenu;
    CHMTimeSectionDlg timeBar;
    CYMTimeSectionDlg calendar;
    std::int64_t startTime = 0;
    std::int64_t endTime = 0;
    CDateTimeCtrl startPicker;
    CDateTimeCtrl endPicker;
    CButton startRadio;
    CButton endRadio;
    int lastRequestId = 0;
    int activated = 0;
    tagDownloadQueue queue;
    CPlatformFileCopy copy;
    int searchDone = 1;
    CTreeFindIndex findIndex;
    HBRUSH darkBrush = nullptr;
    HBRUSH radioBrush = nullptr;
    HBRUSH searchBrush = nullptr;  // edit and list-box parts, from the colour file
    HBRUSH labelBrush = nullptr;   // the labels' background: the skin beneath them
    CPlaybackDlg* playbackPage = nullptr;
    HBITMAP background = nullptr;
    CFont sourceFont;
    CFont typeFont;
};
