#pragma once
// The alarm centre as the program makes it: with a host over the context it is given, the
// settings and rights of the login, the login dialog's identity, the monitors and the main
// working window, and with its panes' steps queued on the context's task runner.

#include "alarm/centre/AlarmDlg.h"

#include <memory>

class CCoreContext;

// The host alone, over the context.
std::unique_ptr<IAlarmCentreHost> MakeAppAlarmCentreHost(CCoreContext& context);

// The host comes first so that it exists before the window that keeps it.
struct AppAlarmCentreHostPart {
    explicit AppAlarmCentreHostPart(CCoreContext& context);
    ~AppAlarmCentreHostPart();
    std::unique_ptr<IAlarmCentreHost> centreHost;
};

class CAppAlarmCentre : private AppAlarmCentreHostPart, public CAlarmDlg {
public:
    explicit CAppAlarmCentre(CCoreContext& context);
};
