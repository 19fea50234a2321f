#pragma once
// The logged-in user's rights by what they open. Every route to such a window (a button, a menu
// item, a key, the serial control keyboard) asks here, so a window the user may not use stays
// shut whichever way is tried; the buttons and items of those routes are greyed by the same
// questions.

#include "users/LocalConfig.h"

class CCoreContext;

// Flags of the user-rights record, by index.
constexpr int kRightMonitorProject = 1;
constexpr int kRightPlaybackFirst = 6;
constexpr int kRightPlaybackLast = 9;
constexpr int kRightAlarm = 10;
constexpr int kRightAlarmGlobal = 12;
constexpr int kRightAlarmRelate = 13;
constexpr int kRightAlarmTask = 15;
constexpr int kRightAlarmPlan = 16;
constexpr int kRightMap = 20;
constexpr int kRightSetting = 21;
constexpr int kRightLog = 22;
constexpr int kRightLocalSetting = 23;

// Any of the four playback rights opens the playback module.
bool UserMayPlayback(const LocalSettings* settings);
// The settings of the logged-in user as the main working dialog holds them; null before it has any.
const LocalSettings* UserSettings(CCoreContext& context);
