#pragma once
// The full-screen state of the main working dialog. Two kinds exist side by side: the full-screen
// layout (the grid over the whole monitor, the bottom toolbar and the right tool column floating
// over it) and the dialog itself spread over its monitor with its frame, buttons and panels
// ("maximised"). Both measure from the monitor rectangle kept here.

#include "win/Types.h"

class CManageFullScreen {
public:
    CManageFullScreen();

    // The full-screen layout.
    bool IsLayout() const { return layout; }
    void SetLayout(bool on) { layout = on; }

    // The dialog over its monitor.
    bool IsDialogOverMonitor() const { return dialogOverMonitor; }
    // Either kind: the monitor rectangle is what the dialog's windows measure from.
    bool Any() const { return layout || dialogOverMonitor; }
    // Remembers where the dialog stood and takes the monitor under its centre (the whole screen
    // when no monitor is found) as the monitor and the work area.
    void EnterDialogOverMonitor(const RECT& windowRect);
    // Where the dialog goes back to: where it stood, or 1024 by 768 centred on the screen when
    // nothing was kept.
    RECT LeaveDialogOverMonitor();

    const RECT& Monitor() const { return monitorRect; }
    void SetMonitor(const RECT& monitor) { monitorRect = monitor; }
    int MonitorWidth() const { return monitorRect.right - monitorRect.left; }
    int MonitorHeight() const { return monitorRect.bottom - monitorRect.top; }

    // The dialog's own drawing is measured from the work area while it is spread over its
    // monitor, else from its 1024 by 768.
    bool IsMaximised() const { return maximised; }
    const RECT& WorkArea() const { return workArea; }
    int Width() const { return maximised ? workArea.right - workArea.left : 1024; }
    int Height() const { return maximised ? workArea.bottom - workArea.top : 768; }

private:
    bool layout = false;
    bool dialogOverMonitor = false;
    bool maximised = false;
    RECT savedRect{};
    RECT monitorRect{};
    RECT workArea{};
};
