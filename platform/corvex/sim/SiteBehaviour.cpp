#include "SiteBehaviour.h"

#include <algorithm>
#include <iterator>

#include "corvex/iDmsAlarmKinds.h"
#include "win/Profile.h"

namespace corvex {
namespace {

int ReadInt(const std::string& path, const std::string& section, const char* key, int fallback, int low, int high)
{
    char buffer[64] = {};
    GetPrivateProfileStringA(section.c_str(), key, "", buffer, sizeof buffer, path.c_str());
    if (buffer[0] == '\0')
        return fallback;
    char* end = nullptr;
    long value = std::strtol(buffer, &end, 10);
    if (end == buffer)
        return fallback;
    return static_cast<int>(std::clamp<long>(value, low, high));
}

}  // namespace

bool IsIdmsAlarmCode(int code)
{
    return std::any_of(std::begin(kiDmsAlarmKinds), std::end(kiDmsAlarmKinds),
                       [code](const iDmsAlarmKind& kind) { return kind.code == code; });
}

ObjectBehaviour SiteBehaviour::Of(const std::string& section) const
{
    auto it = objects.find(section);
    return it == objects.end() ? ObjectBehaviour{} : it->second;
}

SiteBehaviour ReadSiteBehaviour(const std::string& iniPath, const std::vector<std::string>& sections)
{
    SiteBehaviour site;
    site.lively = ReadInt(iniPath, "Site", "Lively", 1, 0, 1) != 0;
    site.frameRate = ReadInt(iniPath, "Site", "FrameRate", 25, 1, 60);
    site.loginDelayMs = ReadInt(iniPath, "Site", "LoginDelay", 300, 0, 60000);
    site.connectDelayMs = ReadInt(iniPath, "Site", "ConnectDelay", 800, 0, 60000);
    site.recordDays = ReadInt(iniPath, "Site", "RecordDays", 31, 1, 366);
    char store[1024] = {};
    GetPrivateProfileStringA("Site", "PlatformStore", "", store, sizeof store, iniPath.c_str());
    site.platformStore = store;
    constexpr int kDay = 86400;
    for (const std::string& section : sections) {
        ObjectBehaviour b;
        b.online = ReadInt(iniPath, section, "Online", 1, 0, 1) != 0;
        b.dropEverySec = ReadInt(iniPath, section, "DropEvery", 0, 0, kDay);
        b.dropForSec = ReadInt(iniPath, section, "DropFor", 20, 1, kDay);
        b.alarmEverySec = ReadInt(iniPath, section, "AlarmEvery", 0, 0, kDay);
        b.alarmInput = ReadInt(iniPath, section, "AlarmInput", 0, 0, 255);
        if (section.rfind("IDms ", 0) == 0) {
            b.alarmKind = ReadInt(iniPath, section, "AlarmKind", 100, 100, 401);
            if (!IsIdmsAlarmCode(b.alarmKind))
                b.alarmKind = 100;
        } else {
            b.alarmKind = ReadInt(iniPath, section, "AlarmKind", 2, 1, 4);
        }
        b.alarmForSec = ReadInt(iniPath, section, "AlarmFor", 10, 1, kDay);
        b.second.everySec = ReadInt(iniPath, section, "Alarm2Every", 0, 0, kDay);
        b.second.input = ReadInt(iniPath, section, "Alarm2Input", 0, 0, 255);
        if (section.rfind("IDms ", 0) == 0) {
            b.second.kind = ReadInt(iniPath, section, "Alarm2Kind", 100, 100, 401);
            if (!IsIdmsAlarmCode(b.second.kind))
                b.second.kind = 100;
        } else {
            b.second.kind = ReadInt(iniPath, section, "Alarm2Kind", 2, 1, 4);
        }
        b.second.forSec = ReadInt(iniPath, section, "Alarm2For", 10, 1, kDay);
        site.objects[section] = b;
    }
    return site;
}

}  // namespace corvex
