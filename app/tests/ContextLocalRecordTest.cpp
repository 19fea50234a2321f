/*
 * Checks what the core context does for local recording, record plans and the settings dialog,
 * with a fake device library in place of the real one. Each test builds the fake first and the
 * context over it, so the fake outlives the context, and then looks at what was queued, answered
 * or posted.
 */
#include "ContextLocalRecord.h"
#include "ManageDlg.h"
#include "CoreContext.h"
#include "EventDispatch.h"
#include "corvex/LogicCodes.h"

#include "FakeCorvex.h"
#include "automation/Automation.h"
#include "win/Dialogs.h"

#include <gtest/gtest.h>

namespace {

TEST(ContextLocalRecord, AWrongDayFolderIsToldOnTheGuiThreadThroughTheEventQueue)
{
    FakeCorvex corvex;
    CCoreContext context{FakeCorvexLibrary::For(&corvex)};
    ContextLocalRecordHost host(context);
    // Compared as a difference, so messages queued while the context was built do not count.
    const INT_PTR before = context.MessageWindow().GetQueuedCount();
    host.PostPathNotice();
    ASSERT_EQ(context.MessageWindow().GetQueuedCount(), before + 1) << "queued, not shown from the worker";

    vela::automation::Session ui;
    // The answer is set before the dispatch, since the message box opens inside it.
    ui.AnswerMessageBoxes(IDOK);
    LogicCommand notice = MakeLogicCommand(LOGIC_CMD_LOCAL_RECORD_PATH_WRONG);
    DispatchLogicEvent(notice);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"The path is wrong!");
    EXPECT_EQ(ui.MessageBoxes()[0].caption, L"System Prompt");
}

TEST(ContextLocalRecord, ADeviceTheOrganisationDoesNotKnowGivesNoNames)
{
    FakeCorvex corvex;
    CCoreContext context{FakeCorvexLibrary::For(&corvex)};
    ContextLocalRecordHost host(context);
    LocalRecordNames names;
    EXPECT_FALSE(host.GetRecordNames("1001", 1, names));
}

TEST(ContextRecordPlans, TheContextRunsTheServiceAndAsksItForAlarmRecordTimes)
{
    FakeCorvex corvex;
    auto context = std::make_unique<CCoreContext>(FakeCorvexLibrary::For(&corvex));
    ASSERT_NE(context->GetRecordPlanService(), nullptr);
    EXPECT_EQ(context->IsAlarmRecordTime("1001", 3, 0), 0) << "no alarm record plan";
    context->SetRecordPlanEditing(true);
    EXPECT_EQ(context->IsAlarmRecordTime("1001", 3, 0), 0);
}

TEST(ManageDlgSettings, IntervalAndBoundGoOutAsOneTimeRequest)
{
    FakeCorvex corvex;
    CCoreContext context{FakeCorvexLibrary::For(&corvex)};
    // The interval travels in value and the bound in channel, while wide32 stays 0.
    SendIntervalAndBound(context.Corvex(), 30, 5);
    const std::vector<LogicCommand> sent = corvex.Posted(418);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value, 30);
    EXPECT_EQ(sent[0].channel, 5);
    EXPECT_EQ(sent[0].wide32, 0);
}

} // namespace
