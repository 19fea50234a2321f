#pragma once
// What the serial control keyboard's keys reach in the program: the application object's frame
// queue and screen lock, and through the context the main working dialog, its screen-division
// pop-up, the device tree, the PTZ panel, the bottom toolbar and the alarm centre.

#include "users/BoardHost.h"

class CCoreContext;
class CVelaVideoMonitorApp;

class CAppBoardHost : public IBoardHost {
public:
    explicit CAppBoardHost(CVelaVideoMonitorApp& app) : app(app) {}

    std::vector<std::vector<BYTE>> TakeBoardFrames() override;
    void DropBoardFrames() override;
    void ClearBoardNotice(UINT message) override;
    bool IsScreenLocked() override;
    void LockScreen() override;
    void ShowQuitDialog() override;
    void ApplySplitCommand(UINT command) override;
    void ToggleFullScreen() override;
    void OpenVideoById(int number) override;
    void SelectWindowByNumber(int number) override;
    void CloseSelectedWindow() override;
    bool SendPtzToSelectedWindow(int subCode, int value, int command) override;
    void ControlTask(int action, int number) override;
    void SwitchAlarmTask(int action, int number) override;
    bool IsSelectedWindowStreamActive() override;
    void HoldTaskForTour(int number) override;
    void StartStopTour(int number, int action) override;
    void OpenAlarmCentre() override;
    void OpenElectronicMap() override;
    void SetClosingDialogs(bool closing) override;
    void StopAllAlarms() override;

private:
    CCoreContext* Context();

    CVelaVideoMonitorApp& app;
};
