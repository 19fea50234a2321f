#pragma once
// The program as the TV-wall windows see it, and the TV-wall window itself: made hidden with the
// right tool column, shown by the column's command and the main dialog's "TvWallS" button. Both
// are given the program's context.

#include <memory>

#include "model/XMLMonitorScheme.h"
#include "tvwall/TvWallHost.h"
#include "tvwall/VmsPlanFiles.h"

class CCoreContext;
class CDlgTvWall;
class CWnd;

class CAppTvWallHost : public ITvWallHost {
public:
    explicit CAppTvWallHost(CCoreContext& context) : context(context) {}

    std::string ProgramFolder() override;
    CDecoderPlanStore& PlanStore() override;
    XMLMonitorScheme& MonitorPlan() override;
    COrganizationCache& Organization() override;
    ICorvex* Corvex() override;
    void SetDecoderLayout(const char* decoderId, int windows) override;
    CAlarmEngine* AlarmEngine() override;
    void OpenTaskEditor() override;
    void OpenPlanEditor() override;
    void OpenAlarmRelate() override;
    CImageList* DeviceIcons() override;
    void StyleTree(CTreeCtrl& tree) override;
    CString Translate(const wchar_t* key) override;

private:
    CCoreContext& context;
    // What the windows work on while no application object exists (the main dialog alone).
    CDecoderPlanStore spareStore;
    XMLMonitorScheme sparePlan;
};

// Owns the TV-wall window and stores it in the context's slot.
class CTvWallWindow {
public:
    explicit CTvWallWindow(CCoreContext& context);
    ~CTvWallWindow();
    // The window's owner; the window is made when it first shows.
    void SetOwner(CWnd* newOwner) { owner = newOwner; }
    // Makes the window hidden, owned by owner, with the device list as it stands; nothing when it
    // exists.
    void Create(CWnd* owner);
    // Loads what the window needs (the VMS servers, the monitor plan), places and shows it and
    // brings the decoder plan files in line with the plan.
    void ShowAt(const RECT& place);
    CDlgTvWall* Window() { return window.get(); }

private:
    CCoreContext& context;
    CAppTvWallHost host;
    std::unique_ptr<CDlgTvWall> window;
    CWnd* owner = nullptr;
};
