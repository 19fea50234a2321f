#include <mutex>
#include <string>

#include "Simulator.h"
#include "corvex/CorvexSimulator.h"

namespace corvex {
namespace {

std::mutex logLock;
CorvexLogCallbackFunc logCallback = nullptr;  // guarded by logLock
void* logUser = nullptr;                      // guarded by logLock

CorvexSimulator* Simulator(ICorvex* corvex)
{
    return static_cast<CorvexSimulator*>(corvex);
}

}  // namespace

void EmitLogText(const std::string& text)
{
    CorvexLogCallbackFunc function;
    void* user;
    {
        std::lock_guard<std::mutex> guard(logLock);
        function = logCallback;
        user = logUser;
    }
    if (function != nullptr)
        function(user, text.c_str(), nullptr);
}

}  // namespace corvex

int InitCorvex()
{
    return 0;
}

ICorvex* CreateCorvex()
{
    return new corvex::CorvexSimulator();
}

void DeleteCorvex(ICorvex* corvex)
{
    delete corvex::Simulator(corvex);
}

void UnInitCorvex() {}

void SetLogCallbackFunc(CorvexLogCallbackFunc callback, void* user)
{
    std::lock_guard<std::mutex> guard(corvex::logLock);
    corvex::logCallback = callback;
    corvex::logUser = user;
}

int CorvexInjectEvent(ICorvex* corvex, const LogicCommand* record)
{
    return corvex != nullptr && record != nullptr ? corvex::Simulator(corvex)->InjectEvent(*record) : -1;
}

int CorvexSetObjectOnline(ICorvex* corvex, const char* kind, const char* id, int online)
{
    if (corvex == nullptr || kind == nullptr || id == nullptr)
        return -1;
    return corvex::Simulator(corvex)->SetObjectOnline(kind, id, online != 0);
}

int CorvexSetStreamStatus(ICorvex* corvex, int windowId, int status)
{
    return corvex != nullptr ? corvex::Simulator(corvex)->SetStreamStatus(windowId, status) : -1;
}

int CorvexFireDeviceAlarm(ICorvex* corvex, const char* deviceId, int alarmKind, int channel, int started)
{
    if (corvex == nullptr || deviceId == nullptr)
        return -1;
    return corvex::Simulator(corvex)->FireDeviceAlarm(deviceId, alarmKind, channel, started != 0);
}

int CorvexGetAlarmState(ICorvex* corvex, const char* sourceId, int channel, int alarmCode, int sourceKind)
{
    if (corvex == nullptr || sourceId == nullptr)
        return -1;
    return corvex::Simulator(corvex)->GetAlarmState(sourceId, channel, alarmCode, sourceKind);
}

int CorvexGetChannelMark(ICorvex* corvex, const char* deviceId, int channel, std::int64_t* time)
{
    if (corvex == nullptr || deviceId == nullptr)
        return -1;
    return corvex::Simulator(corvex)->GetChannelMark(deviceId, channel, time);
}

std::uint64_t CorvexFramesRendered(ICorvex* corvex)
{
    return corvex != nullptr ? corvex::Simulator(corvex)->FramesRendered() : 0;
}
