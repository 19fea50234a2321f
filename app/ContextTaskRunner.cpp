#include "ContextTaskRunner.h"

#include <cstring>
#include <memory>

#include "BottomToolDlg.h"
#include "CoreContext.h"
#include "InitLanguage.h"
#include "ManageDlg.h"
#include "corvex/LogicCodes.h"

namespace {

class ContextRunnerHost final : public ITaskRunnerHost {
public:
    explicit ContextRunnerHost(CCoreContext& context) : context(context) {}

    void PostCommand(const LogicCommand& record) override
    {
        if (context.Corvex() != nullptr)
            context.Corvex()->PostCommand(&record);
    }
    int GetWindowStreams(int windowId, std::vector<LogicStreamInfo>& out) override
    {
        return context.OrganizationCache().GetWindowStreams(windowId, out);
    }
    std::wstring TranslateText(const wchar_t* key) override
    {
        return CInitLanguage::GetInstance()->TranslateText(key).GetString();
    }
    // The runner's pause and resume reach the bottom toolbar's run menus once the toolbar exists.
    void RebuildRunMenus() override
    {
        if (CBottomToolDlg* toolbar = context.GetWindow<CBottomToolDlg>())
            toolbar->RebuildRunMenus();
    }

private:
    CCoreContext& context;
};

struct ContextRunner {
    explicit ContextRunner(CCoreContext& context) : host(context), runner(&host) {}
    ContextRunnerHost host;
    TaskRunner runner;
};

// Lives from start to stop, like the context it serves. A plain pointer: a runner still running at
// exit is not stopped by a static destructor, which would wait after the thread's state is gone.
ContextRunner* activeRunner = nullptr;

}  // namespace

bool StartContextTaskRunner(CCoreContext& context)
{
    if (activeRunner == nullptr)
        activeRunner = new ContextRunner(context);
    context.SetTaskRunner(&activeRunner->runner);
    return activeRunner->runner.Start(&TaskRunnerNotify);
}

void StopContextTaskRunner(CCoreContext& context)
{
    if (activeRunner != nullptr && context.GetTaskRunner() == &activeRunner->runner)
        context.SetTaskRunner(nullptr);
    if (activeRunner != nullptr)
        activeRunner->runner.Stop();
    delete activeRunner;
    activeRunner = nullptr;
}

// The runner refused a step: a 1524 notice with the step's action, source, channel and device id
// goes to the event queue from the runner's own thread.
void TaskRunnerNotify(tagTaskStep step, int)
{
    char deviceId[sizeof(step.deviceId) + 1] = {};
    std::memcpy(deviceId, step.deviceId, sizeof(step.deviceId));
    QueueRunnerNotice(step.action, step.source, step.channel, deviceId);
}

void RefreshManageDlgCaptions()
{
    CManageDlg* dialog = GetCoreContext()->GetWindow<CManageDlg>();
    if (dialog != nullptr && dialog->GetSafeHwnd() != nullptr)
        dialog->RefreshWindowCaptions();
}
