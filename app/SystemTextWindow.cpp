/*
 * Owns the message window and answers its requests by passing them on to the context and the
 * translator. Create must succeed before the window has a handle.
 */
#include "SystemTextWindow.h"

#include "CoreContext.h"
#include "InitLanguage.h"
#include "res/SystemTextResources.h"

CSystemTextWindow::CSystemTextWindow(CCoreContext& context)
    : context(context), window(std::make_unique<CSystemTextInfoDlg>(*this))
{}

CSystemTextWindow::~CSystemTextWindow()
{
    // Destroyed here, while this object is still a complete host for the dialog.
    if (window->GetSafeHwnd() != nullptr)
        window->DestroyWindow();
}

bool CSystemTextWindow::Create()
{
    RegisterSystemTextResources();
    if (!window->Create(nullptr))
        return false;
    window->ShowWindow(SW_HIDE);
    return true;
}

COrganizationCache* CSystemTextWindow::OrganizationCache()
{
    return &context.OrganizationCache();
}

CString CSystemTextWindow::Translate(const wchar_t* key)
{
    return CInitLanguage::GetInstance()->TranslateText(key);
}

void CSystemTextWindow::PostAlarmItem(const tagAlarmCmd& item)
{
    context.PostAlarmItem(item);
}

void CSystemTextWindow::RegisterSystemTextWindow(CSystemTextInfoDlg* dialog)
{
    // A null dialog empties the slot only if it holds this holder's own window; another window
    // registered there stays.
    if (dialog != nullptr)
        context.SetWindow<CSystemTextInfoDlg>(dialog);
    else if (context.GetWindow<CSystemTextInfoDlg>() == window.get())
        context.SetWindow<CSystemTextInfoDlg>(nullptr);
}
