#pragma once
// The hour-and-minute bar of the playback pages (template 107): a day bar of 24 hours and a
// minute bar of the current hour, each painting the minutes that hold recordings in their type's
// colour and carrying a red marker at the current time. Pressing or dragging a marker picks a
// time and tells the owner (WM_TIMESECTION_CHANGED for a click or a small step,
// WM_TIMESECTION_JUMP for a large one); the owner reads the current and committed times.

#include "TimeBarScale.h"
#include "WindowPlayState.h"
#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"

class IPlaybackHost;

class CHMTimeSectionDlg : public CDialog {
public:
    explicit CHMTimeSectionDlg(IPlaybackHost* host = nullptr);
    ~CHMTimeSectionDlg() override;

    BOOL Create(CWnd* parent);

    // Copies count minute types (at most 1440) from midnight on; nothing for more or no data.
    void SetRecordTypes(int count, const std::uint8_t* types);
    void SetHourMinute(int hour, int minute);
    void SetMinuteSecond(int minute, int second);
    // Both markers to a local time of day.
    void ShowTime(int hour, int minute, int second);
    // The owners move the markers only once the tick count is past this: for 2 seconds after the
    // operator's last press, drag step or release the bar is the operator's.
    bool IsOperatorIdle() const;

    // Written by the owner before the first paint.
    int dayBarRight = 0;
    int minuteBarRight = 0;
    TimeOfDay current;
    TimeOfDay committed;
    DWORD activityDeadline;
    int dayMarkerX = kTimeBarLeft;
    int minuteMarkerX = kTimeBarLeft;
    const DayTimeline& RecordTypes() const { return minuteTypes; }

    static constexpr RECT kTimeTextRect{554, 70, 680, 88};

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnDestroy();
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);
    BOOL PreTranslateMessage(MSG* msg) override;
    DECLARE_MESSAGE_MAP()

private:
    RECT MinuteBarRect() const { return RECT{kTimeBarLeft, 21, minuteBarRight, 27}; }
    RECT MinuteHitRect() const { return RECT{kTimeBarLeft, 14, minuteBarRight, 29}; }
    RECT DayBarRect() const { return RECT{kTimeBarLeft, 49, dayBarRight, 69}; }
    bool ConvertDayMarker(bool commit, bool follow);
    bool ConvertMinuteMarker(bool commit, bool follow);
    void RepaintMarkers();
    void Touch();
    HBRUSH TypeBrush(int type) const;
    void PaintRuns(HDC dc, int firstMinute, int minutes, double pitch, int top, int bottom);
    void PaintMinuteBar(HDC dc);
    void PaintDayBar(HDC dc);
    void PaintLegend(HDC dc, int height);
    void DrawMarker(HDC dc, HBITMAP marker, int x, int top, int height);

    IPlaybackHost* host;
    DayTimeline minuteTypes{};
    int draggingDay = 0;
    int draggingMinute = 0;
    int dayDragStart = kTimeBarLeft;
    int minuteDragStart = kTimeBarLeft;
    CPoint pressPoint{-1, -1};
    RECT dayMarkerRect{};
    RECT minuteMarkerRect{};
    HBITMAP minuteMarker = nullptr;
    HBITMAP dayMarker = nullptr;
    HBRUSH backBrush, redBrush, blackBrush, greenBrush, yellowBrush, purpleBrush, trailBrush;
    HPEN linePen;
};
