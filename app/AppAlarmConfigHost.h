#pragma once
// What the alarm configuration dialogs are given of the program: the engine, organisation and
// device-logic library of the context the host is given, and the alarm centre's task and plan
// lists.

#include "alarm/engine/dialogs/AlarmConfigHost.h"

class CAlarmDlg;
class CCoreContext;

class CAppAlarmConfigHost final : public IAlarmConfigHost {
public:
    explicit CAppAlarmConfigHost(CCoreContext& context) : context(context) {}

    CAlarmEngine* AlarmEngine() override;
    COrganizationCache* OrganizationCache() override;
    void PostLogicCommand(const LogicCommand& record) override;
    CImageList* DeviceTreeIcons() override;
    int SelectedTaskId() override;
    int SelectedPlanId() override;
    bool IsTaskRunning(int taskId) override;
    bool IsPlanRunning(int planId) override;
    HWND CentreWindow() override;
    std::wstring ProgramFolder() override;
    void HidePopupWindows() override;
    void RegisterPopupWindow(HWND window) override;

private:
    // The alarm centre once its window exists.
    CAlarmDlg* AlarmCentre();

    CCoreContext& context;
};
