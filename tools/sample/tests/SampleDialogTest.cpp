// The sample dialog, headless, driven as a user would: click the button, answer the box, close.

#include "SampleDialog.h"
#include "SampleDlg.h"

#include "automation/Automation.h"
#include "win/Time.h"

#include <gtest/gtest.h>

using vela::automation::Session;

TEST(SampleDialog, ButtonShowsAMessageBoxAndOkClosesTheDialog)
{
    PlatformClock::SetVirtual(0, 1000);
    RegisterSampleDialog();
    Session ui;
    HWND dialog = nullptr;
    ui.WhenWindowOpens(L"Sample Dialog", [&](HWND shown) {
        dialog = shown;
        ui.Click(ui.Control(dialog, IDC_SAMPLE_SHOW));
    });
    ui.WhenWindowOpens(L"System Prompt", [&](HWND box) {
        EXPECT_FALSE(IsWindowEnabled(dialog));
        ui.Click(ui.Control(box, IDCANCEL));
        ui.Click(ui.Control(dialog, IDOK)); // taken once the box has gone
    });
    CSampleDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.lastAnswer, IDCANCEL);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"Hello from the window system.");
    EXPECT_EQ(ui.MessageBoxes()[0].type & MB_ICONMASK, MB_ICONINFORMATION);
    PlatformClock::SetReal();
}
