#pragma once
// The program's local settings: the local configuration record of the database and the main INI
// file "VSoft_Config.ini", read once at start, and the logged-in user's menu rights.

#include "mfc/CString.h"
#include "model/SafeFileName.h"
#include "ovssqlite/OVSSQLite.h"
#include "win/Types.h"

#include <cstdint>

// 28 one-byte function rights of the logged-in user, 1 = may be used.
struct tagUserRights {
    BYTE flags[28];
};
static_assert(sizeof(tagUserRights) == 28);

struct LocalSettings {
    LocalSettings();

    // From the database record (or its defaults).
    CString startSplitCount;
    CString treeLevel;
    int monitors[4] = {0, 0, 0, 0};  // main, playback, e-map, alarm centre
    int autoTaskIndex = 0;
    CString autoTaskName;
    CString startFullScreen;
    CString readOnly;
    CString recordPath;
    CString picturePath;
    CString talkPath;
    CString downloadPath;
    CString recordMinutes;
    CString talkRecord;
    CString windowToolbar;
    CString mapDeviceNames;
    CString mapFullShow;
    int logCount = 3000;
    CString transportMode;
    int playbackBeforeMinutes = 0;
    int timeInterval = 0;
    int timeBound = 0;
    int stateSwitches[5] = {1, 1, 1, 1, 1};
    int osdPosition = 0;
    int osdTextSize = 1;
    int osdDisabled = 0;  // 0 shows the captions, as the factory defaults have it
    COLORREF osdBkColor;
    COLORREF osdTextColor;
    int serial[5] = {1, 9600, 0, 8, 0};  // port, baud rate, parity, data bits, stop bits

    // From "VSoft_Config.ini".
    CString configPath;
    int mainRect[4] = {0, 0, 0, 0};  // left, top, right, bottom
    int defend = 0;
    int alarm = 0;
    int idms = 0;  // the iDms views of the alarm windows
    // The lock code as kept in the file (users/LockCode.h): never the code itself.
    CString lockCode;
    CString maxScreen;
    CString remote;
    int board = 0;
    int assist1 = 1;
    int assist2 = 2;
    int autoLogin = 0;
    COLORREF loginColor;
    COLORREF videoBkColor;
    COLORREF videoBorderColor;
    CStringA faceAddress;
    int facePort = 0;
    CStringA faceName;
    CStringA faceUser;
    CStringA facePassword;
    CStringA facePath;
    int maxFaceSize = 300;
    int minFaceSize = 40;
    int faceConfidence = 0;
    int eyeConfidence = 51;

    // The logged-in user and the user's rights.
    CString userName;
    int userLevel = -1;
    bool allRights = false;
    tagUserRights rights;
};

// Fills the settings from the record (or its defaults when there is none) and the INI file in the
// program folder. folder ends with a separator.
void LoadLocalConfig(const CString& folder, const tagLocalConfig* record, LocalSettings& settings);

// The record of the values, as the local settings dialog stores it: every byte not set is zero,
// texts are cut at a character boundary to their field, colours printed with "%x". Loading the
// record gives the same values back.
void BuildLocalConfigRecord(const LocalSettings& settings, tagLocalConfig& record);

// The four default folders of the program folder: record, picture, talk, download.
CString DefaultRecordFolder(const CString& folder);
CString DefaultPictureFolder(const CString& folder);
CString DefaultTalkFolder(const CString& folder);
CString DefaultDownloadFolder(const CString& folder);

// Level 0 has every right; otherwise the rights file "<folder>Right\<server>_<user>.pw" is read,
// and a missing or short file leaves the rights as they were.
void LoadUserRights(const CString& folder, const CString& serverAddress, const CString& userName,
                    LocalSettings& settings);

// The all-rights flag grants every right; otherwise the byte of the rights record (numbered as the
// record), false outside its 28 bytes. Without settings (no login read yet) nothing is refused.
bool UserMay(const LocalSettings* settings, int right);
// The byte of the rights record alone, whatever the all-rights flag says.
bool RightGranted(const LocalSettings& settings, int right);

// Writes the rights of a login to its file, creating the folder "Right": 28 bytes, each granted
// right as 1 and the last byte 0, through a temporary file renamed over the old one, so that a
// failed write leaves the old file. False when the file could not be written.
bool SaveUserRights(const CString& folder, const CString& serverAddress, const CString& userName,
                    const tagUserRights& rights);

// The rights file of a login, with path separators and reserved characters of both names replaced.
CString UserRightsFilePath(const CString& folder, const CString& serverAddress, const CString& userName);

// The start split count that fits a maximum pane count: the largest of 1, 4, 6, 8, 9, 10, 13,
// 16, 20, 25, 36, 64, 100 not above it (1 when none is).
int FitSplitCount(int maximum);

// The "MaxScreen" text as the number every reader of it works with: read as the C library reads
// a decimal (leading blanks, a sign, digits), 0 when it starts with no number ("abc"), and held
// within the range of an int.
int MaxScreenValue(const CString& maxScreen);
