#pragma once
// What the alarm configuration dialogs need of the program above them: the engine, the
// organisation, the device-logic library for the operation log, the alarm centre's selection and
// running states, and the pop-up window table. The application implements it over its context;
// tests give a recording fake. GUI thread only. Texts are translated through the skin services.

#include <string>

#include "corvex/Corvex.h"
#include "win/Types.h"
#include "win/User.h"

class CAlarmEngine;
class COrganizationCache;
class CImageList;

class IAlarmConfigHost {
public:
    virtual CAlarmEngine* AlarmEngine() = 0;
    // Null before the organisation exists.
    virtual COrganizationCache* OrganizationCache() = 0;
    // Hands an operation-log record to the device-logic library; dropped when there is none.
    virtual void PostLogicCommand(const LogicCommand& record) = 0;
    // The shared 16x16 device-tree icons, borrowed; may be null.
    virtual CImageList* DeviceTreeIcons() = 0;

    // The alarm centre's task and plan lists: the selected ids (-1 for none) and whether a task or
    // plan runs or is scheduled.
    virtual int SelectedTaskId() = 0;
    virtual int SelectedPlanId() = 0;
    virtual bool IsTaskRunning(int taskId) = 0;
    virtual bool IsPlanRunning(int planId) = 0;
    // The window the dialogs are centred over (the alarm centre); null centres them on the screen.
    virtual HWND CentreWindow() = 0;
    // The program's folder with its closing separator; the TV-wall pictures lie in its "vms".
    virtual std::wstring ProgramFolder() = 0;

    virtual void HidePopupWindows() = 0;
    virtual void RegisterPopupWindow(HWND window) = 0;

protected:
    ~IAlarmConfigHost() = default;
};

// Reports of a child editor to the configuration dialog that owns it; the parent pulls the
// result through the child's getter.
constexpr UINT WM_LINKAGE_TYPES_CHOSEN = WM_USER + 640;
constexpr UINT WM_LINKAGE_PART_CHANGED = WM_USER + 641;
constexpr UINT WM_CHANNELS_PICKED = WM_USER + 642;
