// The sample program: the sample dialog, modal, on X11 when DISPLAY is set, headless otherwise.
// "--screenshot FILE" writes the dialog to a PNG file and closes it.

#include "SampleDialog.h"
#include "SampleDlg.h"

#include "automation/Automation.h"
#include "mfc/WinApp.h"

#include <cstdio>

namespace {

class CSampleApp : public CWinApp {
public:
    CSampleApp() : CWinApp(L"SampleDialog") {}
    BOOL InitInstance() override;
    int ExitInstance() override { return exitCode; }
    int exitCode = 0;
};

CSampleApp theApp;

BOOL CSampleApp::InitInstance()
{
    RegisterSampleDialog();
    std::wstring screenshot;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == L"--screenshot")
            screenshot = arguments[i + 1];
    vela::automation::Session ui;
    if (!screenshot.empty()) {
        ui.WhenWindowOpens(L"Sample Dialog", [&](HWND dialog) {
            if (!ui.Screenshot(dialog, WideToUtf8(screenshot))) {
                std::fprintf(stderr, "Cannot write %s\n", WideToUtf8(screenshot).c_str());
                exitCode = 1;
            }
            ui.PressKey(VK_ESCAPE);
        });
    }
    CSampleDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // The dialog was the program: no message loop follows.
    return FALSE;
}

} // namespace
