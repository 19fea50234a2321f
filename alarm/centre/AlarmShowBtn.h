#pragma once
// One status tile of the alarm centre's device alarm board: an owner-drawn button with a bevelled
// frame (summary, selected or normal colours), a state icon chosen from its kind, alarm and arming
// states, up to five text lines, the pending count of an iDms kind and its own tool tip. It handles
// no click itself: it reports them to the board.

#include "mfc/AfxWin.h"

#include <functional>

class CAlarmShowBtn : public CButton {
public:
    // The kind of a source's summary tile (the others are its channels' alarm kinds).
    static constexpr int kSummary = 7;

    CAlarmShowBtn();
    ~CAlarmShowBtn() override;

    // A child owner-drawn button without text and with control id 0.
    BOOL CreateTile(CWnd* parent, const RECT& rect);

    void SetTileInfo(int kind, const CString& first, const CString& second, const CString& third, int online,
                     bool redraw = true);
    void SetAlarmState(int value);
    void SetArmState(int value);
    void SetCounts(int channels, int alarms, int armed);
    void SetPendingCount(int count);

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    void DrawTileContent(CDC* dc, const CRect& rect);

    // The state icon's image (-1 none) and the frame's colours: 0 normal, 1 selected, 2 summary.
    static int IconIndex(int kind, int alarmState, int armState);
    static int ColourSet(int kind, int selected);
    // The image list of the 67 state icons, loaded once for every tile.
    static CImageList& StateIcons();

    // What the board is told: a click (x, y on the screen, or -1 when it only selects; menu flag)
    // and a summary tile's expanding or collapsing.
    std::function<void(CAlarmShowBtn*, int x, int y, int menu)> onClick;
    std::function<void(CAlarmShowBtn*)> onExpand;
    // Whether a left click arms: the "Defend" option and the "AlarmOnOff" right.
    std::function<bool()> mayArm;
    std::function<CString(const wchar_t*)> translate;

    CString first;
    CString second;
    CString third;
    int kind = 0;
    int alarmState = 0;
    int armState = 0;
    int offline = 0;
    int selected = 0;
    int channelCount = 0;
    int alarmCount = 0;
    int armedCount = 0;
    int pendingCount = 0;
    int expanded = 0;
    int page = 0;
    // How often the tool tip was built and the whole tile invalidated, for the board's tests.
    int tipBuilds = 0;
    int fullRepaints = 0;
    CString tipText;

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);

private:
    CString Text(const wchar_t* key) const { return translate ? translate(key) : CString(key); }
    CToolTipCtrl toolTip;
};
