#pragma once
// What the serial control keyboard's commands reach in the program, handed to the log window by
// the application: the queue of frames the keyboard's reader filled, the screen lock and the
// windows its keys drive. Each operation does nothing when its window does not exist.

#include "win/Types.h"

#include <vector>

// WM_USER + 318 / 319: the serial keyboard's data and idle notices to the log window.
constexpr UINT WM_BOARD_DATA = 0x0400 + 318;
constexpr UINT WM_BOARD_IDLE = 0x0400 + 319;

class IBoardHost {
public:
    // The frames queued since the last call, oldest first; the queue is left empty.
    virtual std::vector<std::vector<BYTE>> TakeBoardFrames() = 0;
    // Drops what is queued (the keyboard was idle for an hour).
    virtual void DropBoardFrames() = 0;
    // The posted notice was taken: the reader may post the next one.
    virtual void ClearBoardNotice(UINT message) = 0;

    virtual bool IsScreenLocked() = 0;
    virtual void LockScreen() = 0;
    // The bottom toolbar's quit dialog, which on a locked screen is the unlock dialog.
    virtual void ShowQuitDialog() = 0;

    // Applies a screen-division command (4717..4729) when the screen-division pop-up exists, then
    // marks the pop-up's layout chosen and hides it.
    virtual void ApplySplitCommand(UINT command) = 0;
    virtual void ToggleFullScreen() = 0;
    // The device tree's channel or device with that id, in the next free pane (-1: none).
    virtual void OpenVideoById(int number) = 0;
    virtual void SelectWindowByNumber(int number) = 0;
    virtual void CloseSelectedWindow() = 0;
    // A PTZ request for the selected pane (601 move, 602 lens, 603 preset); false without the
    // main working dialog.
    virtual bool SendPtzToSelectedWindow(int subCode, int value, int command) = 0;

    // Monitoring task number: 0 start, 1 pause or resume, 2 stop.
    virtual void ControlTask(int action, int number) = 0;
    // Alarm task in that row of the alarm centre: 0 start, 2 stop.
    virtual void SwitchAlarmTask(int action, int number) = 0;
    virtual bool IsSelectedWindowStreamActive() = 0;
    // Pauses a running monitoring task for the tour (WM_TASK_HOLD_PTZ to the bottom toolbar).
    virtual void HoldTaskForTour(int number) = 0;
    // 0 starts the tour again, 2 stops it.
    virtual void StartStopTour(int number, int action) = 0;

    virtual void OpenAlarmCentre() = 0;
    virtual void OpenElectronicMap() = 0;
    // Set while the keyboard closes every dialog box, so they close without asking.
    virtual void SetClosingDialogs(bool closing) = 0;
    // The bottom toolbar's "AlarmStopAll".
    virtual void StopAllAlarms() = 0;

protected:
    ~IBoardHost() = default;
};
