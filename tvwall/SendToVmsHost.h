#pragma once
// What the send-to-VMS dialog and its wall picture need of the program above them: its folder,
// the organisation and the device-logic library, the user's VMS plan with its save, the videos of
// the main view or the alarm centre turned into a task, the main view's remembered send, where the
// two owner windows lie, and the pop-up table.

#include <string>
#include <vector>

#include "mfc/CString.h"
#include "tvwall/TvWallRecords.h"
#include "win/Types.h"

class COrganizationCache;
class CTvWallWnd;
class ICorvex;
class XMLMonitorScheme;
struct LogicCommand;

class ISendToVmsHost {
public:
    virtual ~ISendToVmsHost() = default;

    // The program folder, 8-bit, ending with a separator.
    virtual std::string ProgramFolder() = 0;
    // Null while there is none.
    virtual COrganizationCache* Organization() = 0;
    virtual ICorvex* Corvex() = 0;
    // The logged-in user's VMS plan (its send records are the models) and its save: 0 or more
    // saved, negative not.
    virtual XMLMonitorScheme& VmsPlan() = 0;
    virtual int SaveVmsPlan() = 0;
    // The videos as the task "sendtomatrix" of the scheme: from the main view (kept receives the
    // value the remembered send needs) or from the alarm centre. 1 built, 0 failed, -1 nothing to
    // send, other values: nothing to send and no message.
    virtual int BuildMainViewTask(XMLMonitorScheme& scheme, int windowType, int method, int& kept) = 0;
    virtual int BuildAlarmCentreTask(XMLMonitorScheme& scheme, int windowType, int method) = 0;
    // The main view sends the wall again when its channels change ("Synchro").
    virtual void RememberMatrixSend(std::vector<tagTvWallScreen> screens, int windowType, int kept) = 0;
    // The window rectangle of the main working dialog (mode 1) or the alarm centre (mode 0); false
    // when that window does not exist.
    virtual bool OwnerWindowRect(int sendMode, RECT& rect) = 0;
    virtual void RegisterPopupWindow(HWND window) = 0;
    // The picture window in the context's slot (null when it goes).
    virtual void SetPictureWindow(CTvWallWnd* window) = 0;
    virtual CString Translate(const wchar_t* key) = 0;
};
