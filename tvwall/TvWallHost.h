#pragma once
// What the TV-wall windows need of the program above them: its folder, the plan store and the
// user's monitor plan, the organisation, the device-logic library, the administration library's
// decoder layouts, the alarm engine and the bottom toolbar's editors.

#include <string>

#include "mfc/CString.h"

class CAlarmEngine;
class CDecoderPlanStore;
class CImageList;
class COrganizationCache;
class CTreeCtrl;
class CWnd;
class XMLMonitorScheme;
class ICorvex;

class ITvWallHost {
public:
    virtual ~ITvWallHost() = default;

    // The program folder, 8-bit, ending with a separator.
    virtual std::string ProgramFolder() = 0;
    virtual CDecoderPlanStore& PlanStore() = 0;
    // The logged-in user's monitor plan (loaded by the time the window shows).
    virtual XMLMonitorScheme& MonitorPlan() = 0;
    virtual COrganizationCache& Organization() = 0;
    // Null when the device-logic library is missing.
    virtual ICorvex* Corvex() = 0;
    // Vela_Config_SetNVDWindow with the administration handle; a null id takes the changes.
    virtual void SetDecoderLayout(const char* decoderId, int windows) = 0;
    // Null when there is none.
    virtual CAlarmEngine* AlarmEngine() = 0;
    // The bottom toolbar's task editor, plan editor and alarm relation editor.
    virtual void OpenTaskEditor() = 0;
    virtual void OpenPlanEditor() = 0;
    virtual void OpenAlarmRelate() = 0;
    // The device tree's icons and colours, as the main device tree has them.
    virtual CImageList* DeviceIcons() = 0;
    virtual void StyleTree(CTreeCtrl& tree) = 0;
    // The translation of an English key.
    virtual CString Translate(const wchar_t* key) = 0;
};
