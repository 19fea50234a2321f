#include "ManageDlg.h"

#include "ConfigDlg.h"
#include "TaskEditors.h"

void CManageDlg::ApplyUserRights()
{
    auto may = [this](int right) {
        return settings == nullptr || settings->allRights || settings->rights.flags[right] != 0;
    };
    auto enable = [this](UINT id, bool on) { buttonBar.Enable(id, on); };
    // The sixth button of the table is "MonitorProject" itself; it follows the task right (1), not
    // the playback right, which "PlaybackS" already answers to.
    enable(5275, may(1));
    enable(4988, may(10));
    enable(4989, may(6) || may(7) || may(8) || may(9));
    enable(4990, may(20));
    enable(5276, may(21));
    if (auto* config = dynamic_cast<CConfigDlg*>(Panel(244)))
        config->ApplyUserRights();
    ApplyMonitorPanelRights(context);
}
