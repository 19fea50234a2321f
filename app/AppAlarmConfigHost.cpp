#include "AppAlarmConfigHost.h"

#include "CoreContext.h"
#include "ModulePath.h"
#include "alarm/centre/AlarmDlg.h"

namespace {

// The alarm centre once its window exists.
CAlarmDlg* AlarmCentre()
{
    CAlarmDlg* centre = GetCoreContext()->GetWindow<CAlarmDlg>();
    return centre != nullptr && centre->GetSafeHwnd() != nullptr ? centre : nullptr;
}

class ProgramAlarmConfigHost final : public IAlarmConfigHost {
public:
    CAlarmEngine* AlarmEngine() override { return &GetCoreContext()->AlarmEngine(); }
    COrganizationCache* OrganizationCache() override { return &GetCoreContext()->OrganizationCache(); }
    void PostLogicCommand(const LogicCommand& record) override { GetCoreContext()->PostLogicCommand(record); }
    CImageList* DeviceTreeIcons() override { return &GetCoreContext()->DeviceTreeIcons(); }

    int SelectedTaskId() override { return AlarmCentre() != nullptr ? AlarmCentre()->GetSelectedTaskId() : -1; }
    int SelectedPlanId() override { return AlarmCentre() != nullptr ? AlarmCentre()->GetSelectedPlanId() : -1; }
    bool IsTaskRunning(int taskId) override
    {
        return AlarmCentre() != nullptr && AlarmCentre()->IsTaskRunning(taskId) != 0;
    }
    bool IsPlanRunning(int planId) override
    {
        return AlarmCentre() != nullptr && AlarmCentre()->IsPlanRunning(planId) != 0;
    }
    HWND CentreWindow() override { return AlarmCentre() != nullptr ? AlarmCentre()->GetSafeHwnd() : nullptr; }
    std::wstring ProgramFolder() override { return GetModulePathInfo().folder.GetString(); }

    void HidePopupWindows() override { GetCoreContext()->HidePopupWindows(); }
    void RegisterPopupWindow(HWND window) override { GetCoreContext()->RegisterPopupWindow(window); }
};

}  // namespace

IAlarmConfigHost& GetAlarmConfigHost()
{
    static ProgramAlarmConfigHost host;
    return host;
}
