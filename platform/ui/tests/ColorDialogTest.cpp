// The colour chooser, driven as a user would: the colour it starts with, a basic colour, typed
// components, custom colours and Cancel.

#include "WindowTestSupport.h"

#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "win/CommonDialogs.h"
#include "win/Dialogs.h"

#include <gtest/gtest.h>

using vela::automation::Session;

namespace {

// Each test hands its user script to WhenWindowOpens before calling ChooseColorW, because that
// call is modal and returns only after the dialog has closed.
class ColorDialogTest : public ::testing::Test {
protected:
    void TearDown() override { testsupport::DestroyAllTopLevel(); }

    // CC_RGBINIT makes the dialog start from rgbResult, and CC_FULLOPEN opens it with the custom
    // colour part showing, where the component edits are. The returned copy still points at the
    // fixture's custom array, so a colour added in the dialog can be read there afterwards.
    CHOOSECOLORW Choice(COLORREF initial)
    {
        CHOOSECOLORW choice{};
        choice.lStructSize = sizeof(choice);
        choice.rgbResult = initial;
        choice.lpCustColors = custom;
        choice.Flags = CC_FULLOPEN | CC_RGBINIT;
        return choice;
    }
    std::wstring Edit(HWND dialog, int id) { return vela::automation::ReadText(ui.Control(dialog, id)); }

    Session ui;
    // Zero at the start, so a non-zero first slot shows that a colour was stored.
    COLORREF custom[16] = {};
};

}  // namespace

TEST_F(ColorDialogTest, StartsWithTheGivenColourAndReturnsTheOneChosen)
{
    std::wstring shown[3];
    ui.WhenWindowOpens(L"Color", [&](HWND dialog) {
        shown[0] = Edit(dialog, kColorRed);
        shown[1] = Edit(dialog, kColorGreen);
        shown[2] = Edit(dialog, kColorBlue);
        // The first basic colour, then a typed blue over it; a number above 255 counts as 255.
        ui.Click(ui.Control(dialog, kColorBasicFirst));
        vela::automation::SetEditText(ui, ui.Control(dialog, kColorBlue), L"999");
        ui.Click(ui.Control(dialog, kColorAddCustom));
        ui.Click(ui.Control(dialog, IDOK));
    });
    CHOOSECOLORW choice = Choice(RGB(10, 20, 30));
    ASSERT_TRUE(ChooseColorW(&choice));
    EXPECT_EQ(shown[0], L"10");
    EXPECT_EQ(shown[1], L"20");
    EXPECT_EQ(shown[2], L"30");
    // Red 255 and green 128 come from the basic colour, and blue is the typed 999 cut to 255.
    EXPECT_EQ(choice.rgbResult, RGB(255, 128, 255));
    EXPECT_EQ(custom[0], RGB(255, 128, 255));
}

TEST_F(ColorDialogTest, CancelChangesNothingAndABadStructureIsRefused)
{
    ui.WhenWindowOpens(L"Color", [&](HWND dialog) {
        // A colour is picked and added first, so Cancel has something to discard.
        ui.Click(ui.Control(dialog, kColorBasicFirst + 8));
        ui.Click(ui.Control(dialog, kColorAddCustom));
        ui.Click(ui.Control(dialog, IDCANCEL));
    });
    CHOOSECOLORW choice = Choice(RGB(1, 2, 3));
    EXPECT_FALSE(ChooseColorW(&choice));
    EXPECT_EQ(choice.rgbResult, RGB(1, 2, 3));
    EXPECT_EQ(custom[0], 0u);
    // A size other than sizeof(CHOOSECOLORW) must make the call fail.
    choice.lStructSize = 4;
    EXPECT_FALSE(ChooseColorW(&choice));
}
