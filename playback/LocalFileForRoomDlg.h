#pragma once
// The media-player zoom window (dialog 322): a region of the picture a media-player port plays
// into a pane of another window, drawn magnified into this window's pane by the player
// (SetWndRect). The playback page (panes playing platform records) and the local recording page
// own one each. The region follows the mouse, the wheel sizes the window, event 1 or hiding
// switches the region off.

#include "live/RegionZoomDlg.h"

#include <optional>

constexpr UINT IDC_LOCAL_FILE_ZOOM_GRID = 1322;

class CLocalFileForRoomDlg : public CRegionZoomDlg {
public:
    CLocalFileForRoomDlg();
    ~CLocalFileForRoomDlg() override;

    // Creates the window from resource 322 without parent, hidden.
    BOOL Create();

    // A normalised rectangle (client pixels of the source window) over the port's picture: opens
    // the zoom, moves its region or switches it to another port. A size of 0 and an empty
    // rectangle reset the zoom of a pane.
    void StartZoom(long port, int width, int height, std::int32_t source, POINT centre, RECT rect);
    // Ends the region display the source window had; what is stored stays.
    void StopZoom(std::int32_t source);

    // The grid's mouse move and event 1, also called directly.
    void OnZoomMouseMove();
    void OnSwitchOff();

    long Port() const { return port; }
    std::optional<RECT> LastRegion() const { return lastRegion; }

protected:
    afx_msg void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    void OnGridMouseMove(short, short, long, long) { OnZoomMouseMove(); }
    void OnGridEvent1(long, long, long) { OnSwitchOff(); }
    void OnGridClick() {}
    void OnGridEvent10(short, long) {}
    DECLARE_EVENTSINK_MAP()

    void ShowZoomRegion(const RECT& rect, int flag, std::int32_t source, long zoomPort);

    long port = -1;
    std::optional<RECT> lastRegion;
};
