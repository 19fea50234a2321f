#include "CoreContext.h"

#include "EventRecords.h"

namespace {
CCoreContext* context = nullptr;
}

CCoreContext::CCoreContext() = default;

CCoreContext::~CCoreContext() = default;

int CCoreContext::PostLogicCommand(const LogicCommand& record)
{
    if (corvex != nullptr)
        corvex->PostCommand(&record);
    return 0;
}

CCoreContext* GetCoreContext()
{
    if (context == nullptr)
        context = new CCoreContext;
    return context;
}

void ReleaseCoreContext()
{
    delete context;
    context = nullptr;
}

int CorvexEventCallback(LogicCommand* record, void*)
{
    if (record != nullptr)
        GetCoreContext()->msgWnd.PushMessage(*record);
    return 0;
}

int AlarmEngineNotify(int code, const void* item, int value)
{
    const LogicCommand record = BuildAlarmEngineRecord(code, item, value);
    GetCoreContext()->msgWnd.PushMessage(record);
    return 0;
}

void QueueRunnerNotice(int kind, int first, int second, const char* text)
{
    const LogicCommand record = BuildRunnerTextRecord(kind, first, second, text);
    GetCoreContext()->msgWnd.PushMessage(record);
}
