#include "ManageDlg.h"

#include "ConfigDlg.h"
#include "TaskEditors.h"
#include "UserRights.h"

void CManageDlg::ApplyUserRights()
{
    auto may = [this](int right) { return UserMay(settings, right); };
    auto enable = [this](UINT id, bool on) { buttonBar.Enable(id, on); };
    // The sixth button of the table is "MonitorProject" itself; it follows the task right (1), not
    // the playback right, which "PlaybackS" already answers to.
    enable(5275, may(kRightMonitorProject));
    enable(4988, may(kRightAlarm));
    enable(4989, UserMayPlayback(settings));
    enable(4990, may(kRightMap));
    enable(5276, may(kRightSetting));
    if (auto* config = dynamic_cast<CConfigDlg*>(Panel(244)))
        config->ApplyUserRights();
    ApplyMonitorPanelRights(context);
}
