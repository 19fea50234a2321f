#pragma once
// What the zoom windows share: a borderless pop-up holding a one-pane video grid, opened over the
// operator's rectangle at twice its size, moved with the mouse and sized by the wheel from 2 to 4
// times. The live view's electronic zoom (CVideoForRoomDlg) has a live pane's region drawn by the
// device-logic library; the playback module's two region zooms derive from it as well, one drawn by
// the library, one by the media player.

#include <cstdint>

#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"

// The box of a region's size centred on the cursor and pushed inside the source, edge by edge
// (left, top, right, bottom: a box larger than the source ends on its right and bottom edges);
// answers the box's centre.
POINT RegionBoxCentre(POINT cursor, const RECT& source, int width, int height);
// The next magnification of a wheel turn (backward lowers, forward raises, by 0.5); false when it
// would leave 2.0..4.0, the scale then held at the limit.
bool NextRegionScale(float& scale, short delta);

class CRegionZoomDlg : public CDialog {
public:
    explicit CRegionZoomDlg(UINT gridId) : gridId(gridId) {}

    // The window id of the grid's pane; 0 before the grid exists.
    std::int32_t HostPaneId();

    // The wheel's step, also called directly (the message handler calls it while visible).
    void OnWheel(short delta);

    std::int32_t SourceWindow() const { return sourceWindow; }
    float Scale() const { return scale; }
    int RegionWidth() const { return regionWidth; }
    int RegionHeight() const { return regionHeight; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

    // Places the window with its region size times the scale, centred on a screen point over the
    // source window's client coordinates; shown when it moves and was hidden.
    void Place(std::int32_t source, POINT centre);
    // The centre (screen) of the region box at a screen point, or at the cursor, inside the stored
    // source window.
    POINT BoxCentreAt(POINT cursor);
    POINT BoxCentreAtCursor();
    void TakeFocus();
    // A new rectangle block (left, top, right, bottom) in a record's heap-part field, as the
    // device-logic library reads a region; 0 when none could be had.
    static std::int32_t NewRectBlock(const RECT& rect);
    void GridCall(long dispid, long pane, BOOL flag);
    void RefreshPane();

    CWnd grid;
    std::int32_t sourceWindow = 0;
    float scale = 2.0f;
    int regionWidth = 0;
    int regionHeight = 0;

private:
    UINT gridId;
};
