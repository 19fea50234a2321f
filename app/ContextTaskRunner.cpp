#include "ContextTaskRunner.h"

#include <cstring>
#include <memory>

#include "CoreContext.h"
#include "InitLanguage.h"
#include "ManageDlg.h"
#include "corvex/LogicCodes.h"

namespace {

void (*menuRebuild)() = nullptr;

class ContextRunnerHost final : public ITaskRunnerHost {
public:
    explicit ContextRunnerHost(CCoreContext& context) : context(context) {}

    void PostCommand(const LogicCommand& record) override
    {
        if (context.corvex != nullptr)
            context.corvex->PostCommand(&record);
    }
    int GetWindowStreams(int windowId, std::vector<LogicStreamInfo>& out) override
    {
        return context.organizationCache.GetWindowStreams(windowId, out);
    }
    std::wstring TranslateText(const wchar_t* key) override
    {
        return CInitLanguage::GetInstance()->TranslateText(key).GetString();
    }
    void RebuildRunMenus() override
    {
        if (menuRebuild != nullptr)
            menuRebuild();
    }

private:
    CCoreContext& context;
};

std::unique_ptr<ContextRunnerHost> host;
std::unique_ptr<TaskRunner> runner;

}  // namespace

bool StartContextTaskRunner(CCoreContext& context)
{
    if (runner == nullptr) {
        host = std::make_unique<ContextRunnerHost>(context);
        runner = std::make_unique<TaskRunner>(host.get());
    }
    context.taskRunner = runner.get();
    return runner->Start(&TaskRunnerNotify);
}

void StopContextTaskRunner(CCoreContext& context)
{
    if (context.taskRunner == runner.get())
        context.taskRunner = nullptr;
    if (runner != nullptr)
        runner->Stop();
    runner.reset();
    host.reset();
}

// The runner refused a step: a 1524 notice with the step's action, source, channel and device id
// goes to the event queue from the runner's own thread.
void TaskRunnerNotify(tagTaskStep step, int)
{
    char deviceId[sizeof(step.deviceId) + 1] = {};
    std::memcpy(deviceId, step.deviceId, sizeof(step.deviceId));
    QueueRunnerNotice(step.action, step.source, step.channel, deviceId);
}

void SetTaskRunnerMenuRebuild(void (*rebuild)())
{
    menuRebuild = rebuild;
}

void DispatchVideoEventToManageDlg(const LogicCommand& record)
{
    CManageDlg* dialog = GetCoreContext()->manageDlg;
    if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr)
        return;
    if (record.code != LOGIC_CMD_TASK_SWITCH && record.kind == 16)
        return;
    if (record.code == LOGIC_CMD_OPEN_VIDEO && record.part1 != 0)
        return;
    dialog->OnVideoEvent(record);
}

void RefreshManageDlgCaptions()
{
    CManageDlg* dialog = GetCoreContext()->manageDlg;
    if (dialog != nullptr && dialog->GetSafeHwnd() != nullptr)
        dialog->RefreshWindowCaptions();
}
