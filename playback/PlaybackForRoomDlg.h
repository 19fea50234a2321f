#pragma once
// The playback zoom window (dialog 315): a region of a device recording that plays in one of the
// playback page's panes, drawn magnified by the device-logic library into this window's pane. The
// page owns the one instance; the region follows the mouse (519 off, then 519 on with the new
// rectangle), a new rectangle over the same recording moves it (518), hiding switches it off.
// Every request carries a fresh rectangle block that the library takes; the window keeps the last
// switch-on rectangle's values for the switch-off.

#include "live/RegionZoomDlg.h"
#include "corvex/Corvex.h"

#include <functional>

constexpr UINT IDC_PLAYBACK_ZOOM_GRID = 1321;

class CPlaybackForRoomDlg : public CRegionZoomDlg {
public:
    // Hands a request to the device-logic library; false when nothing took it (the request's
    // rectangle block is then still the window's).
    using PostRequest = std::function<bool(const LogicCommand&)>;

    CPlaybackForRoomDlg();
    ~CPlaybackForRoomDlg() override;

    // Creates the window from resource 315 without owner, hidden.
    BOOL Create(PostRequest post);

    // A normalised rectangle (client pixels of the source pane) over a pane playing the device's
    // channel: opens or moves the zoom. centre is the rectangle's centre on the screen.
    void StartZoom(int width, int height, const char* deviceId, int channel, std::int32_t source, POINT centre,
                   RECT rect);
    // Switches the zoom of a source pane off; what is stored stays, for the next mouse move.
    void StopZoom(std::int32_t source);
    // A 502 (stopped false) or 504 (stopped true) reply; true when it names this window's pane.
    BOOL OnPlaybackReply(std::int32_t windowId, int result, bool stopped);

    // The grid's mouse move, also called directly.
    void OnZoomMouseMove();

    const char* DeviceId() const { return deviceId; }
    int Channel() const { return channel; }
    RECT LastSwitchRect() const { return lastSwitchRect; }

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    void OnGridMouseMove(short, short, long, long) { OnZoomMouseMove(); }
    void OnGridEvent1(long, long, long) { StopZoom(sourceWindow); }
    void OnGridClick() {}
    void OnGridEvent10(short, long) {}
    DECLARE_EVENTSINK_MAP()

    // 519 on or off for a source window, with a new block holding rect.
    void SendSwitch(std::int32_t source, const RECT& rect, bool on);
    void Send(LogicCommand& record);

    PostRequest post;
    char deviceId[32] = {};
    std::int32_t channel = 0;
    RECT lastSwitchRect{};
};
