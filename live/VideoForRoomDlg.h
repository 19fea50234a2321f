#pragma once
// The electronic zoom window (dialog 312): a region of a live pane of the main view, drawn
// magnified by the device-logic library into this window's one-pane grid. The main working dialog
// owns the one instance, creates its window hidden and without owner, and hands it each rectangle
// the operator draws in region-zoom mode; the mouse moves the region, the wheel sizes the window,
// hiding it ends the zoom. Its set-up and placement are the shared zoom window's.

#include <cstdint>

#include "RegionZoomDlg.h"
#include "corvex/Corvex.h"
#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "res/LivePopupResources.h"

constexpr UINT IDC_ZOOM_GRID = 1320;
// The window kind of the zoom window's requests.
constexpr int kZoomWindowKind = 32;

// What the zoom window needs of the program.
class IZoomHost {
public:
    virtual ~IZoomHost() = default;
    // Hands a request to the device-logic library; false when there is none to take it.
    virtual bool PostZoomCommand(const LogicCommand& record) = 0;
};

class CVideoForRoomDlg : public CRegionZoomDlg {
public:
    CVideoForRoomDlg();
    ~CVideoForRoomDlg() override;

    // Creates the window from resource 312 without owner, hidden.
    BOOL Create(IZoomHost* host);

    // A rectangle (client pixels of the source pane, normalised) drawn over a pane showing the
    // channel: opens or moves the zoom. centre is the rectangle's centre on the screen.
    void StartZoom(const char* deviceId, int regionWidth, int regionHeight, int channel, std::int32_t sourceWindow,
                   POINT centre, RECT rect);
    // Switches the zoom of a source pane off; the stored zoom stays.
    void StopZoom(std::int32_t sourceWindow);
    // Closes the zoom window's own pane and forgets the zoom.
    void CloseZoomVideo();
    // The window id of the zoom window's pane; 0 before the grid exists.
    std::int32_t ZoomWindowId() { return HostPaneId(); }

    // The grid's mouse move, also called directly.
    void OnZoomMouseMove();

    const char* DeviceId() const { return deviceId; }
    int Channel() const { return channel; }

protected:
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    void OnGridMouseMove(short, short, long, long) { OnZoomMouseMove(); }
    void OnGridEvent1(long, long, long) { StopZoom(sourceWindow); }
    void OnGridClick() {}
    DECLARE_EVENTSINK_MAP()

    bool Post(LogicCommand& record);
    // Moves the zoom to a region of the source pane, keeping the region's block as the last one.
    void PostZoomRegion(const RECT& rect);
    static void FreeRect(std::int32_t& handle);

    IZoomHost* host = nullptr;
    char deviceId[32] = {};
    std::int32_t channel = 0;
    std::int32_t stream = 0;
    // The rectangle of the last switch-on, kept for the switch-off; freed when replaced and when the
    // zoom ends.
    std::int32_t lastSwitchRect = 0;
};
