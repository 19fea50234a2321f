/*
 * Ties the face view's window to its holder's lifetime and passes it the device library and
 * translated texts.
 */
#include "FaceShowWindow.h"

#include "InitLanguage.h"
#include "res/FaceShowResources.h"

CFaceShowWindow::CFaceShowWindow(ICorvex* corvex) : corvex(corvex), window(std::make_unique<CFaceShowDlg>(*this))
{}

CFaceShowWindow::~CFaceShowWindow()
{
    // The handle is null when Create was never called or the window is already destroyed.
    if (window->GetSafeHwnd() != nullptr)
        window->DestroyWindow();
}

bool CFaceShowWindow::Create(CWnd* parent)
{
    RegisterFaceShowResources();
    if (!window->Create(parent))
        return false;
    window->ShowWindow(SW_HIDE);
    return true;
}

ICorvex* CFaceShowWindow::Corvex()
{
    return corvex;
}

CString CFaceShowWindow::Translate(const wchar_t* key)
{
    return CInitLanguage::GetInstance()->TranslateText(key);
}
