#pragma once
// How the simulated site behaves, read from "Simulator.ini" in the "admin" folder:
//
//   [Site]
//   Lively=1          0: nothing changes by itself (states stay as configured, no alarms);
//                     1: drops and alarms follow the objects' schedules; 2: busy, every schedule
//                     runs five times as often (the first firings come five times sooner too)
//   FrameRate=25      frames per second of every stream
//   LoginDelay=300    ms from a login request to its answer
//   ConnectDelay=800  ms from the login answer to the devices reporting on line
//   RecordDays=31     days of recordings the devices and the platform storage keep
//   PlatformStore=    folder of the platform storage's record files (relative to the admin
//                     folder, or absolute); "PlatformStore" in the admin folder when empty
//
//   [Device 1006]     one section per device (its number), server, alarm host or iDms node:
//   [Server 5001]   "Device <number>", "Server <id>", "AlarmHost <id>", "IDms <id>"
//   Online=1          on line at login
//   DropEvery=90      seconds between drops off line (0 never)
//   DropFor=20        seconds off line each time
//   AlarmEvery=60     seconds between alarms (0 never)
//   AlarmFirst=25     seconds from connecting to the first alarm (AlarmEvery when absent); with
//                     AlarmEvery=0 the one alarm (or burst) of the run
//   AlarmBurst=3      alarms in a row each time the input fires (default 1)
//   AlarmBurstGap=20  seconds between the alarms of a burst (default 30)
//   AlarmInput=0      the alarm input or channel (device), zone (alarm host) or channel (iDms)
//                     that fires
//   AlarmKind=2       the device alarm kind (1 video loss, 2 alarm input, 3 motion, 4 cover), or
//                     the iDms alarm code (100..108, 200..211, 300, 301, 400, 401; default 100)
//   AlarmFor=10       seconds the alarm stays on
//   Ptz=all           devices: the channels that pan, tilt and zoom ("all", or numbers such as
//                     "12,13"; none when absent)
//   Preset1=Gate,30,-5,2  a preset of every PTZ channel of the device: name, pan and tilt in
//                     degrees, zoom (1..20); numbers 1..128
//   Transport=1       devices: how the client reaches the device's streams as the quality
//                     report (423) says: 1 through a server, 2 forwarded by a server
//   DiskFull=1        devices: the status record (421) reports the disk full
//   ClockOffset=95    devices: seconds the device's clock runs ahead of the platform clock
//                     (negative: behind), until a time sync sets it right
//
// An input fires on its schedule whether or not it is armed, but only armed inputs are reported.
//
// A missing file or key takes the default, which for the site is lively, 25 frames a second.

#include <map>
#include <string>
#include <vector>

namespace corvex {

// One input firing on its own schedule.
struct AlarmSchedule {
    int everySec = 0;
    int input = 0;
    int kind = 2;  // 100 for an iDms node
    int forSec = 10;
    int firstSec = -1;  // -1: one period after connecting
    int burst = 1;
    int burstGapSec = 30;
};

struct PresetSpec {
    std::string name;
    double pan = 0;
    double tilt = 0;
    double zoom = 1;
};

struct ObjectBehaviour {
    bool online = true;
    int dropEverySec = 0;
    int dropForSec = 20;
    // The object's input ("AlarmEvery", "AlarmInput", ...) and a second input of the same object
    // ("Alarm2Every", "Alarm2Input", ...).
    AlarmSchedule alarm;
    AlarmSchedule second;
    bool ptzAll = false;
    std::vector<int> ptzChannels;
    std::map<int, PresetSpec> presets;
    int clockOffsetSec = 0;
    int transport = 1;
    bool diskFull = false;

    bool IsPtz(int channel) const;
};

struct SiteBehaviour {
    bool lively = true;
    int pace = 1;  // how many times as often as their schedules say drops and alarms come
    int frameRate = 25;
    int loginDelayMs = 300;
    int connectDelayMs = 800;
    int recordDays = 31;
    int downloadSpeed = 8;      // record downloads run this many times faster than real time
    std::string platformStore;  // as the file says it
    // The objects the file describes, keyed by section name ("Device 1006", "AlarmHost H-01", ...).
    std::map<std::string, ObjectBehaviour> objects;
    // What an object the file does not describe takes, by the section name's first word ("Device").
    std::map<std::string, ObjectBehaviour> kinds;

    // The behaviour of one of the objects it was read for: its own section's, else its kind's. It
    // lives as long as this site's behaviour.
    const ObjectBehaviour& Of(const std::string& section) const;
};

// The 25 alarm codes an iDms node reports.
bool IsIdmsAlarmCode(int code);

constexpr const char* kSimulatorIniName = "Simulator.ini";

// Reads the file (a native path); sections are looked up for the names given.
SiteBehaviour ReadSiteBehaviour(const std::string& iniPath, const std::vector<std::string>& sections);

}  // namespace corvex
