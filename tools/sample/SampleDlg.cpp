/*
 * Handles the sample dialog's button: a click opens a modal message box, keeps its answer in
 * lastAnswer and rewrites the text control to match, with anything but IDOK shown as Cancel.
 */
#include "SampleDlg.h"

#include "SampleDialog.h"

BEGIN_MESSAGE_MAP(CSampleDlg, CDialog)
    ON_BN_CLICKED(IDC_SAMPLE_SHOW, &CSampleDlg::OnShowMessage)
END_MESSAGE_MAP()

CSampleDlg::CSampleDlg() : CDialog(static_cast<UINT>(IDD_SAMPLE_DIALOG)) {}

BOOL CSampleDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

void CSampleDlg::OnShowMessage()
{
    lastAnswer = MessageBox(L"Hello from the window system.", L"System Prompt", MB_OKCANCEL | MB_ICONINFORMATION);
    SetDlgItemText(IDC_SAMPLE_TEXT, lastAnswer == IDOK ? L"You answered OK." : L"You answered Cancel.");
}
