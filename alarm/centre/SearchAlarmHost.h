#pragma once
// What the alarm-log search page and its linkage window need of the program above them. The
// application implements it over its context (translator, organisation, login, rights, the alarm
// centre and the playback module); tests give a recording fake. Every operation runs on the GUI
// thread.

#include "alarm/centre/AlarmLog.h"
#include "alarm/centre/AlarmSearchJob.h"
#include "mfc/CString.h"
#include "win/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class COrganizationCache;
class CImageList;

class ISearchAlarmHost {
public:
    virtual ~ISearchAlarmHost() = default;

    virtual CString Translate(const wchar_t* key) = 0;
    // The program folder, ending with a path separator.
    virtual CString ProgramFolder() = 0;
    // Null before the organisation exists.
    virtual COrganizationCache* OrganizationCache() = 0;
    // The shared 16x16 device-tree icon list; null when there is none.
    virtual CImageList* DeviceTreeIcons() = 0;
    // A colour of section "Search" of "BackColorConfig.ini"; the fallback when it is missing.
    virtual COLORREF SearchColour(const wchar_t* key, COLORREF fallback) = 0;
    // The login's server address and user name (8-bit text); false before a login.
    virtual bool LoginIdentity(std::string& serverAddress, std::string& userName) = 0;
    // Every user's logs may be searched once the lock code has lifted the rights restrictions.
    virtual bool AllRightsUnlocked() = 0;
    // The records the alarm centre holds open, copied now for one search's worker; null without an
    // alarm centre.
    virtual std::shared_ptr<IAlarmRecordQuery> AlarmCentreRecords() = 0;
    // Switches to the playback module and plays a device (flag 1, key its id) or a channel (flag
    // 0, key its channel id) from the given time.
    virtual void PlayChannelAtTime(const CString& key, int deviceFlag, std::int64_t time) = 0;
    // Switches to the playback module and plays the linked channels one after the other.
    virtual void PlayLinkedChannels(std::int64_t time, const std::vector<tagAlarmLogCamera>& entries) = 0;
};
