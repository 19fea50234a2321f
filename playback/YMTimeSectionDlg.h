#pragma once
// The month calendar of the playback pages (template 106): one month as a 7 x 6 grid of days
// under the weekday names, the year and month at the left, buttons for the month before and
// after, and a dot that goes back to today. A click highlights a day; a double click picks it
// and sends WM_TIMELINE_PICK to the owner, which reads the date back with GetDate.

#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "skin/SkinButton.h"

class IPlaybackHost;

constexpr UINT IDC_CALENDAR_PREV_MONTH = 1020;
constexpr UINT IDC_CALENDAR_NEXT_MONTH = 1021;

class CYMTimeSectionDlg : public CDialog {
public:
    explicit CYMTimeSectionDlg(IPlaybackHost* host = nullptr);
    ~CYMTimeSectionDlg() override;

    BOOL Create(CWnd* parent);

    void SetDate(int day, int month, int year);
    // The shown year and month and the highlighted day, which become the chosen date. Always 1.
    int GetDate(int& year, int& month, int& day);

    // Places in client pixels.
    static constexpr RECT kYearMonthRect{2, 52, 34, 96};
    static constexpr RECT kGridRect{42, 24, 249, 148};
    static constexpr RECT kTodayDotRect{222, 129, 252, 150};
    static constexpr int kCellWidth = 30;
    static constexpr int kCellHeight = 21;
    static RECT LabelBox(int column, int row);
    // The label box of a day of the shown month; empty when the month has no such day.
    RECT DayBox(int day) const;

    int ShownYear() const { return shownYear; }
    int ShownMonth() const { return shownMonth; }
    int HighlightedDay() const { return highlightedDay; }
    bool IsChosen() const { return chosen != 0; }

    afx_msg void OnPrevMonth();
    afx_msg void OnNextMonth();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);
    BOOL PreTranslateMessage(MSG* msg) override;
    DECLARE_MESSAGE_MAP()

private:
    enum class DayLook { Plain, Today, Chosen, Highlight };
    void DrawDay(HDC dc, int day, DayLook look);
    // The look a day has when it is not highlighted.
    DayLook RestingLook(int day) const;
    bool IsToday(int year, int month, int day) const;
    int DayAt(CPoint point) const;
    void RepaintDays();
    HFONT SmallFont() const;

    IPlaybackHost* host;
    HBRUSH highlightBrush;
    HBRUSH darkBrush;
    int chosenDay = 1;
    int chosenMonth = 1;
    int chosenYear = 2001;
    int chosen = 0;
    int highlightedDay = 1;
    int shownMonth = 1;
    int shownYear = 2001;
    HBITMAP background = nullptr;
    CxSkinButton prevMonth;
    CxSkinButton nextMonth;
};
