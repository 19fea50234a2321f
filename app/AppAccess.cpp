/*
 * Keeps the pointer to the application object for the rest of the program, and asks the main frame
 * to exit after telling the operator that the user was deleted.
 */
#include "VelaVideoMonitorApp.h"

#include "InitLanguage.h"
#include "MainFrame.h"

#include "win/Dialogs.h"

namespace {
CVelaVideoMonitorApp* current = nullptr;
}

CVelaVideoMonitorApp* GetVelaApp()
{
    return current;
}

void SetVelaApp(CVelaVideoMonitorApp* app)
{
    current = app;
}

void NotifyUserDeleted()
{
    CWnd* frame = AfxGetMainWnd();
    const CString text = CInitLanguage::GetInstance()->TranslateText(L"The user had been delete!");
    MessageBoxW(frame != nullptr ? frame->GetSafeHwnd() : nullptr, text.GetString(), nullptr, MB_OK);
    // Posted once the modal box is closed; without a frame window the operator just sees the
    // message.
    if (frame != nullptr && frame->GetSafeHwnd() != nullptr)
        frame->PostMessage(WM_APP_EXIT);
}
