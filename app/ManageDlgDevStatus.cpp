/*
 * Builds the device state panel hidden, gives its ownership to the dialog's panel list and passes
 * it the selected pane's device.
 */
#include "ManageDlg.h"

#include "CoreContext.h"
#include "devices/DevStateShowDlg.h"

void CManageDlg::CreateDevStatePanel()
{
    auto panel = std::make_unique<CDevStateShowDlg>();
    if (!panel->Create(this, [this] { return context.Corvex(); }))
        return;
    panel->ShowWindow(SW_HIDE);
    // Taken before the move below empties the local pointer.
    devStatePanel = panel.get();
    context.SetWindow<CDevStateShowDlg>(devStatePanel);
    panels.emplace_back(IDD_DEV_STATE_SHOW, std::move(panel));
}

void CManageDlg::ShowSelectedPaneDevice(const char* deviceId)
{
    if (CDevStateShowDlg* panel = context.GetWindow<CDevStateShowDlg>();
        panel != nullptr && panel->GetSafeHwnd() != nullptr)
        panel->SetDevice(deviceId);
}
