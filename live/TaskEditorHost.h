#pragma once
// What the monitoring-task editors (the task and plan editors, the picker, the running-tasks panel
// and the save-as-task dialog) need of the application: the user's monitor plan and its file, the
// device-logic library, the organisation, the bottom toolbar's run state and menus, and the TV-wall
// dialog. The application implements it; the editors never reach the application otherwise.
// Texts are translated through the skin services (skin/SkinServices.h). GUI thread only.

#include <vector>

#include "corvex/Corvex.h"
#include "win/Types.h"

class COrganizationCache;
class CImageList;
class XMLMonitorScheme;
class XMLTask;

class ITaskEditorHost {
public:
    // The user's monitor plan, loaded from its file when it was not loaded yet.
    virtual XMLMonitorScheme& MonitorPlan() = 0;
    // Writes the plan to the user's plan file; a failure is shown by the application.
    virtual void SaveMonitorPlan() = 0;
    // Hands a command record to the device-logic library; dropped when there is none.
    virtual void PostLogicCommand(const LogicCommand& record) = 0;
    // The organisation cache; null when there is none.
    virtual COrganizationCache* Organization() = 0;
    // The 16x16 device-tree icons, borrowed; may be null.
    virtual CImageList* DeviceIcons() = 0;
    // The bottom toolbar rebuilds its Task and Plan run menus (and the running-tasks panel).
    virtual void RebuildRunMenus() = 0;
    // The TV-wall dialog rewrites its decoders' plan files, when it exists.
    virtual void RebuildDecoderPlanFiles() = 0;
    // True only while the program closes every dialog at once.
    virtual bool IsClosingAll() = 0;

protected:
    ~ITaskEditorHost() = default;
};
