#include "CoreContext.h"
#include "EventDispatch.h"
#include "LogicCodes.h"
#include "VelaVideoMonitorApp.h"

#include "../../tests/FakeCorvex.h"
#include "automation/Automation.h"
#include "win/Dialogs.h"

#include <gtest/gtest.h>

namespace {

class AppEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        deviceListReceived = 0;
        initialDeviceListDone = 0;
    }
    void TearDown() override
    {
        deviceListReceived = 0;
        initialDeviceListDone = 0;
    }

    FakeCorvex corvex;
    CCoreContext context{FakeCorvexLibrary::For(&corvex)};
};

TEST_F(AppEventsTest, TheFirstDeviceListRunsTheOnceOnlyStepsAndShowsThePendingKeyboardNotice)
{
    CVelaVideoMonitorApp app;
    LogicCommand listChanged = MakeLogicCommand(LOGIC_CMD_DEVICE_LIST_CHANGED);
    app.pendingBoardNotice = 1;
    vela::automation::Session ui;
    ui.AnswerMessageBoxes(IDOK);

    DispatchLogicEvent(listChanged);
    EXPECT_EQ(deviceListReceived, 1);
    EXPECT_EQ(initialDeviceListDone, 1);
    EXPECT_EQ(app.pendingBoardNotice, -1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"Board select is not right!");
    EXPECT_EQ(ui.MessageBoxes()[0].caption, L"System Prompt");

    app.pendingBoardNotice = 1;
    DispatchLogicEvent(listChanged);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u) << "the once-only steps do not run again";
}

} // namespace
