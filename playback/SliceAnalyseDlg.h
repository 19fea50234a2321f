#pragma once
// The slice-analysis window (dialog 229): one channel's day searched, a span around a moment cut
// into up to twenty slices whose first pictures the device-logic library places one after the
// other in small slice windows (513 answered by 515), eight of them visible at a time, the
// selected one and its neighbours in three zoom windows (516 and 517), and any slice played in
// the large window from slice to slice (502 to 506, SliceAnalyseDlgPlay.cpp). The playback
// module's container owns it; the playback page's slice command opens it.

#include "PlaybackHost.h"
#include "SliceAnalyseBmp.h"
#include "SliceCutting.h"
#include "WindowPlayState.h"
#include "mfc/AfxWin.h"
#include "mfc/Controls.h"
#include "mfc/Dialog.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CSliceAnalyseDlg : public CDialog {
public:
    explicit CSliceAnalyseDlg(IPlaybackHost& host);
    ~CSliceAnalyseDlg() override;

    BOOL Create(CWnd* parent);

    // The playback page hands over a channel and a moment of its day: the window is reset, the
    // day is searched and the window shown.
    void OpenForChannel(const char* deviceId, int channel, std::int64_t dateTime);
    // 0 when the operator keeps a running analysis; else everything stopped, the window hidden, 1.
    int CloseAnalysis();

    // Replies, from the program's dispatcher.
    void OnSearchRecordsReply(LogicCommand& record);
    void OnSliceOpenReply(const LogicCommand& record);
    void OnSlicePictureReply(const LogicCommand& record);
    void OnPlayRecordReply(const LogicCommand& record);
    void OnPauseReply(const LogicCommand& record);
    void OnStopPlayReply(const LogicCommand& record);
    void OnPlayProgressReply(const LogicCommand& record);
    // 21 for the large window, 1..20 for slice window 0..19, 0 for anything else.
    int FindPlayHandle(int windowHandle) const;

    // The program's one sound went to another window: the volume bar empties.
    void ClearSoundMark();

    void ShowTip(int colour, const std::wstring& text);
    void ShowNumberedTip(int number);

    // The page's record source and type for the day search; the page's slice mark is cleared
    // when the window closes. Set by the container.
    std::function<int()> recordSource;
    std::function<int()> recordType;
    std::function<void()> sliceClosed;
    // Exit returns to the playback page through this.
    std::function<void()> showPlaybackPage;

    // What tests read.
    const tagWindowPlayState& PlayState() const { return state; }
    const SliceTable& Slices() const { return slices; }
    int SliceCount() const { return count; }
    int AnalysisIndex() const { return analysisIndex; }
    bool IsAnalysing() const { return analysing != 0; }
    bool IsSearchFinished() const { return searchFinished != 0; }
    bool IsOpen() const { return open != 0; }
    int SelectedSlice() const { return selected; }
    int FirstVisible() const { return firstVisible; }
    int PlayedSlice() const { return playedSlice; }
    int ButtonRow() const { return buttonRow; }
    int Volume() const { return volume; }
    bool IsMuted() const { return mute != 0; }
    int SavedSpeed() const { return savedSpeed; }
    CSliceAnalyseBmp& Skin() { return skin; }
    CDateTimeCtrl& TimePicker() { return timePicker; }
    int PlayWindowId() const { return skin.playWindow.WindowId(); }
    int SliceWindowId(int slice) const;
    int ZoomWindowId(int zoom) const;

    // The commands.
    afx_msg void OnStartAnalyse();
    afx_msg void OnPlay();
    afx_msg void OnPause();
    afx_msg void OnStop();
    afx_msg void OnFast();
    afx_msg void OnSlow();
    afx_msg void OnNextFrame();
    afx_msg void OnSnapshot();
    afx_msg void OnMute();
    afx_msg void OnExit();
    afx_msg void OnLeft();
    afx_msg void OnRight();

    static constexpr RECT kVolumeRect{933, 545, 992, 553};
    // The library's volume level (0..0xFFFF) of a volume in pixels of the bar.
    static int VolumeLevel(int volume);
    static constexpr RECT kSliceBand{45, 599, 981, 687};
    // Slot k of the visible eight.
    static RECT SlotRect(int slot);

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);
    afx_msg LRESULT OnSliderMoved(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    std::wstring T(const wchar_t* key) { return host.TranslateText(key); }
    void SearchDayRecords();
    int OpenSlice(int slice, int fileId, std::int64_t time);
    int StopPlayback(int windowHandle, int fileId);
    void NormalSpeed();
    void UpdateButtons(int row);
    void ShowZoom(int slice, int zoom, bool show);
    void ShowZoomTriple(const std::array<int, 3>& slices, bool show);
    void SelectSlice(int slice);
    void LayoutSliceWindows();
    void ClearLabelsFrom(int slot);
    void SetSliceLabels(int slot, int slice);
    void SetPickerTime(std::int64_t time);
    std::int64_t PickerCentre();
    int SlotAt(CPoint point) const;
    void RepaintSlot(int slice);
    void RepaintVolume();
    void EndAnalysisAt(int index);
    int SliceWindowHandle(int slice) const;
    void SetSound(bool on);

    // The large window (SliceAnalyseDlgPlay.cpp).
    int PlayRecord(int fileId, std::int64_t start);
    int PlayNextRecord(int oldFileId, int newFileId, std::int64_t time);
    void PausePlayback();
    void SeekPlayback(int windowHandle, int fileId, std::int64_t time);
    // The entry a stopped or paused large window starts, or -1 after the tip that says why.
    int FindPlayStart(int fileId, tagWindowRecordFile& entry);
    void PostPlay(int requestId, const tagWindowRecordFile& entry, int windowHandle, std::int64_t start, bool slice);
    void WritePlaybackLog(int code, int fileId, int result);
    void OnLargeWindowProgress(std::int64_t time);
    void OnLargeWindowEnd(int fileId);
    void OnSliceWindowEnd(int windowHandle, int fileId);
    void StopLargeWindow();

    IPlaybackHost& host;
    CSliceAnalyseBmp skin;
    CDateTimeCtrl timePicker;
    HBRUSH listBrush = nullptr;
    tagWindowPlayState state;
    char deviceId[33] = {};
    int channel = 0;
    std::int64_t openedTime = 0;
    SliceTable slices{};
    int count = 0;
    int analysisIndex = -1;
    int analysing = 0;
    int selected = -1;
    int firstVisible = 0;
    int playedSlice = -1;
    int searchFinished = 0;
    int searchRequestId = 0;
    int open = 0;
    int volume = 0;
    int mute = 0;
    int savedSpeed = kSpeedNormal;
    int buttonRow = 0;
    int tipsStarted = 0;
    CRect pressedFrame;
};
