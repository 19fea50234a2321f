#pragma once
// The program as the send-to-VMS dialog and its wall picture see it: the main working dialog builds
// the main view's task and keeps its synchronised send, the alarm centre (when it can) its own; both
// are found through the context the host is given.

#include "model/XMLMonitorScheme.h"
#include "tvwall/SendToVmsHost.h"

class CCoreContext;

class CAppSendToVmsHost : public ISendToVmsHost {
public:
    explicit CAppSendToVmsHost(CCoreContext& context) : context(context) {}

    std::string ProgramFolder() override;
    COrganizationCache* Organization() override;
    ICorvex* Corvex() override;
    XMLMonitorScheme& VmsPlan() override;
    int SaveVmsPlan() override;
    int BuildMainViewTask(XMLMonitorScheme& scheme, int windowType, int method, int& kept) override;
    int BuildAlarmCentreTask(XMLMonitorScheme& scheme, int windowType, int method) override;
    void RememberMatrixSend(std::vector<tagTvWallScreen> screens, int windowType, int kept) override;
    bool OwnerWindowRect(int sendMode, RECT& rect) override;
    void RegisterPopupWindow(HWND window) override;
    void SetPictureWindow(CTvWallWnd* window) override;
    CString Translate(const wchar_t* key) override;

private:
    CCoreContext& context;
    // The plan the dialog works on while no application object exists (the main dialog alone).
    XMLMonitorScheme sparePlan;
};
