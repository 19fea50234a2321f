/*
 * Builds the program's settings in layers and turns them back into a database record. The
 * constructor sets the first values, the record or its fixed defaults go over them, and the INI
 * file comes last, where a missing key mostly keeps what is there. The INI step must follow the
 * record because it lowers the start split count to the maximum pane count. User rights are
 * separate: they are loaded for a login from a 28-byte file of their own, queried by index and
 * saved through the same path function.
 */
#include "users/LocalConfig.h"

#include "win/Files.h"
#include "win/Profile.h"
#include "win/Utf.h"
#include "win/WholeFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Longer values are treated as missing, not shortened.
constexpr int kMaxPresentLength = 255;

CString TextField(const char* field, std::size_t size)
{
    // The length is bounded by the field, so a text that fills it without a terminating zero is
    // not read past its end.
    const std::string_view text(field, strnlen(field, size));
    const std::wstring wide = Utf8ToWide(text);
    return CString(wide.c_str(), static_cast<int>(wide.size() > 1024 ? 1024 : wide.size()));
}

CString Decimal(int value)
{
    CString text;
    text.Format(L"%d", value);
    return text;
}

// "%x" of a colour value; a text that does not parse leaves the colour as it was.
void ParseHexColor(const char* field, std::size_t size, COLORREF& color)
{
    const std::string text(field, strnlen(field, size));
    unsigned int value = 0;
    if (std::sscanf(text.c_str(), "%x", &value) == 1)
        color = static_cast<COLORREF>(value);
}

// A value counts as present with 1 to 255 characters.
std::optional<CString> ReadPresent(LPCWSTR section, LPCWSTR key, const CString& file)
{
    // The buffer is larger than the accepted length so that an overlong value shows its real size:
    // 300 characters return 300 and are refused, where a 256-character buffer would cut them to
    // 255 and let them pass.
    wchar_t buffer[1024] = {};
    const DWORD length = GetPrivateProfileStringW(section, key, L"", buffer, static_cast<DWORD>(std::size(buffer)), file);
    if (length == 0 || length > kMaxPresentLength)
        return std::nullopt;
    return CString(buffer, static_cast<int>(length));
}

// The decimal value as the C library reads it; 0 when the text is no number.
int DecimalValue(const CString& text)
{
    return static_cast<int>(std::wcstol(text.GetString(), nullptr, 10));
}

// "%x&%x&%x&%x" of left, right, top and bottom, as the frame writes it, into left, top, right,
// bottom: reading stops at the first number that does not parse, later numbers keep their values.
void ParseRect(const CString& text, int (&rect)[4])
{
    // Maps the position in the text to the index in the rectangle. "a&1f4&14&258" is left 10,
    // right 500, top 20, bottom 600, and ends up as {10, 20, 500, 600}.
    static constexpr int kWrittenOrder[4] = {0, 2, 1, 3};
    const std::string narrow = WideToUtf8(text.GetString());
    const char* position = narrow.c_str();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*position != '&')
                return;
            ++position;
        }
        unsigned int value = 0;
        int consumed = 0;
        // %n reports how many characters the number took, which moves the position to the next
        // '&'. The value is read as unsigned, so a negative coordinate comes as its 32-bit
        // pattern: "ffffffff" gives -1.
        if (std::sscanf(position, "%x%n", &value, &consumed) != 1)
            return;
        rect[kWrittenOrder[i]] = static_cast<int>(value);
        position += consumed;
    }
}

// "%03d&%03d&%03d"; a value whose three numbers do not all parse keeps the colour.
void ParseColorTriple(const CString& text, COLORREF& color)
{
    int red = 0;
    int green = 0;
    int blue = 0;
    // Each part keeps only its low 8 bits, so 300 becomes 44 and is not held at 255.
    if (swscanf(text.GetString(), L"%d&%d&%d", &red, &green, &blue) == 3)
        color = RGB(red & 0xFF, green & 0xFF, blue & 0xFF);
}

// An 8-bit copy of at most maxBytes bytes, cut at a character boundary.
CStringA Narrow(const CString& text, std::size_t maxBytes)
{
    const std::string utf8 = WideToUtf8(text.GetString());
    return CStringA(utf8.c_str(), static_cast<int>(Utf8PrefixLength(utf8, maxBytes)));
}

void ApplyRecord(const CString& folder, const tagLocalConfig* record, LocalSettings& s)
{
    // Without a record only these values are set. The others, such as the monitors, the log count,
    // the caption colours and the serial port, keep what the settings object already held.
    if (record == nullptr) {
        s.startSplitCount = L"4";
        s.treeLevel = L"0";
        s.startFullScreen = L"0";
        s.readOnly = L"0";
        s.talkRecord = L"0";
        s.mapFullShow = L"0";
        s.windowToolbar = L"1";
        s.mapDeviceNames = L"1";
        s.autoTaskIndex = 0;
        s.autoTaskName = L"";
        s.recordPath = DefaultRecordFolder(folder);
        s.picturePath = DefaultPictureFolder(folder);
        s.talkPath = DefaultTalkFolder(folder);
        s.downloadPath = DefaultDownloadFolder(folder);
        s.recordMinutes = L"60";
        s.transportMode = L"2";
        s.playbackBeforeMinutes = 10;
        return;
    }
    const tagLocalConfig& r = *record;
    s.startSplitCount = TextField(r.startScreen, sizeof(r.startScreen));
    s.treeLevel = Decimal(r.treeLevel);
    for (int i = 0; i < 4; ++i)
        s.monitors[i] = r.monitors[i];
    s.autoTaskIndex = r.autoTaskIndex;
    s.autoTaskName = TextField(r.autoTaskName, sizeof(r.autoTaskName));
    s.startFullScreen = Decimal(r.startFullScreen);
    s.readOnly = Decimal(r.readOnly);
    s.recordPath = TextField(r.recordPath, sizeof(r.recordPath));
    s.picturePath = TextField(r.picturePath, sizeof(r.picturePath));
    s.talkPath = TextField(r.talkPath, sizeof(r.talkPath));
    s.downloadPath = TextField(r.downloadPath, sizeof(r.downloadPath));
    s.recordMinutes = Decimal(r.recordMinutes);
    s.talkRecord = Decimal(r.talkRecord);
    s.windowToolbar = Decimal(r.windowToolbar);
    s.mapDeviceNames = Decimal(r.mapDeviceNames);
    s.mapFullShow = Decimal(r.mapFullShow);
    s.logCount = r.logCount;
    s.transportMode = Decimal(r.transportMode);
    s.playbackBeforeMinutes = r.playbackBeforeMinutes;
    s.timeInterval = r.timeInterval;
    s.timeBound = r.timeBound;
    // Any nonzero byte or number counts as on and is stored as 1.
    for (int i = 0; i < 5; ++i)
        s.stateSwitches[i] = r.stateSwitches[i] != 0 ? 1 : 0;
    s.osdPosition = r.osdPosition;
    s.osdTextSize = r.osdTextSize;
    s.osdDisabled = r.osdDisabled;
    // An empty or unreadable colour text keeps the colour set earlier, normally the constructor's.
    ParseHexColor(r.osdBkColor, sizeof(r.osdBkColor), s.osdBkColor);
    ParseHexColor(r.osdTextColor, sizeof(r.osdTextColor), s.osdTextColor);
    for (int i = 0; i < 5; ++i)
        s.serial[i] = r.serial[i];
}

// Writes no terminating zero: the field must already be zeroed, and at least its last byte is left
// untouched to end the text.
template <std::size_t N>
void PutText(char (&field)[N], const CString& text)
{
    const std::string utf8 = WideToUtf8(text.GetString());
    std::memcpy(field, utf8.data(), Utf8PrefixLength(utf8, N - 1));
}

// The number is the COLORREF itself, with red in the lowest byte: RGB(255, 0, 0) is written as
// "ff" and RGB(0, 0, 255) as "ff0000".
template <std::size_t N>
void PutHexColor(char (&field)[N], COLORREF color)
{
    std::snprintf(field, N, "%x", static_cast<unsigned int>(color));
}

// Needs configPath set and the record's values in place. Keys without a fallback here change their
// setting only when present; MaxScreen and Remote are replaced either way, by "100" and "0" when
// missing.
void ApplyIni(LocalSettings& s)
{
    const CString& file = s.configPath;
    if (auto value = ReadPresent(L"Ex", L"Rect", file))
        ParseRect(*value, s.mainRect);
    if (auto value = ReadPresent(L"Ex", L"Defend", file))
        s.defend = DecimalValue(*value);
    if (auto value = ReadPresent(L"Ex", L"Alarm", file))
        s.alarm = DecimalValue(*value);
    if (auto value = ReadPresent(L"Ex", L"iDms", file))
        s.idms = DecimalValue(*value);
    if (auto value = ReadPresent(L"Ex", L"License", file))
        s.lockCode = *value;

    s.maxScreen = ReadPresent(L"Hide", L"MaxScreen", file).value_or(CString(L"100"));
    // Only the exact text "0" means the full 100 panes. A text such as "abc" also reads as 0 but
    // is kept, so the start count below falls to 1.
    if (s.maxScreen == L"0")
        s.maxScreen = L"100";
    // With a maximum of 30, a start count of 36 becomes 25, the largest split that fits, while a
    // start count of 16 stays.
    const int maximum = MaxScreenValue(s.maxScreen);
    if (maximum < DecimalValue(s.startSplitCount))
        s.startSplitCount = Decimal(FitSplitCount(maximum));

    s.remote = ReadPresent(L"Hide", L"Remote", file).value_or(CString(L"0"));
    if (auto value = ReadPresent(L"Hide", L"Board", file))
        s.board = DecimalValue(*value);
    if (auto value = ReadPresent(L"Hide", L"Assist1", file))
        s.assist1 = DecimalValue(*value);
    if (auto value = ReadPresent(L"Hide", L"Assist2", file))
        s.assist2 = DecimalValue(*value);
    // Without this key the setting is left alone and nothing is written to the file.
    if (auto value = ReadPresent(L"Login_Info", L"AutoLogin", file)) {
        s.autoLogin = DecimalValue(*value);
        // The quit dialog writes 0 before a change of user, so the automatic login is skipped for
        // exactly the one start that follows.
        WritePrivateProfileStringW(L"Login_Info", L"AutoLogin", L"1", file);
    }
    if (auto value = ReadPresent(L"Ex", L"LoginColor", file))
        ParseColorTriple(*value, s.loginColor);
    if (auto value = ReadPresent(L"Ex", L"VideoBkColor", file))
        ParseColorTriple(*value, s.videoBkColor);
    if (auto value = ReadPresent(L"Ex", L"VideoBorderColor", file))
        ParseColorTriple(*value, s.videoBorderColor);

    // The limits of these texts count UTF-8 bytes, so a text with non-ASCII letters holds fewer
    // characters than the number says.
    if (auto value = ReadPresent(L"Face_DB", L"ipaddr", file))
        s.faceAddress = Narrow(*value, 31);
    if (auto value = ReadPresent(L"Face_DB", L"port", file))
        s.facePort = DecimalValue(*value);
    if (auto value = ReadPresent(L"Face_DB", L"name", file))
        s.faceName = Narrow(*value, 63);
    if (auto value = ReadPresent(L"Face_DB", L"user", file))
        s.faceUser = Narrow(*value, 63);
    if (auto value = ReadPresent(L"Face_DB", L"pass", file))
        s.facePassword = Narrow(*value, 31);
    if (auto value = ReadPresent(L"Face_DB", L"path", file))
        s.facePath = Narrow(*value, 127);
    if (auto value = ReadPresent(L"Face_Config", L"MaxFaceSize", file))
        s.maxFaceSize = DecimalValue(*value);
    if (auto value = ReadPresent(L"Face_Config", L"MinFaceSize", file))
        s.minFaceSize = DecimalValue(*value);
    if (auto value = ReadPresent(L"Face_Config", L"FaceConfidence", file))
        s.faceConfidence = DecimalValue(*value);
    if (auto value = ReadPresent(L"Face_Config", L"EyeConfidence", file))
        s.eyeConfidence = DecimalValue(*value);
}

} // namespace

LocalSettings::LocalSettings()
    : osdBkColor(RGB(50, 50, 50)),
      osdTextColor(RGB(255, 255, 255)),
      loginColor(RGB(64, 64, 64)),
      videoBkColor(RGB(27, 27, 27)),
      videoBorderColor(RGB(21, 167, 252))
{
    // Bytes 0 and 21, which the rights dialog shows as MainMonitor and Settings, start granted.
    // They are what a login below full rights has when no rights file can be read and nothing else
    // has changed them.
    std::memset(&rights, 0, sizeof(rights));
    rights.flags[0] = 1;
    rights.flags[21] = 1;
}

// Like the three functions after it, this joins the texts as they are and creates nothing on disk.
// The folder must end with a separator, or "C:\App" would give "C:\AppRecord".
CString DefaultRecordFolder(const CString& folder)
{
    return folder + L"Record";
}

CString DefaultPictureFolder(const CString& folder)
{
    return folder + L"PIC";
}

CString DefaultTalkFolder(const CString& folder)
{
    return folder + L"Talk";
}

CString DefaultDownloadFolder(const CString& folder)
{
    return folder + L"Download";
}

void BuildLocalConfigRecord(const LocalSettings& s, tagLocalConfig& r)
{
    // Must come first: the text fields rely on these zeros for their ending, and unused bytes get
    // a fixed value.
    std::memset(&r, 0, sizeof(r));
    PutText(r.startScreen, s.startSplitCount);
    // Settings kept as text turn into numbers here, and a text that is no number is stored as 0.
    r.treeLevel = DecimalValue(s.treeLevel);
    for (int i = 0; i < 4; ++i)
        r.monitors[i] = s.monitors[i];
    r.autoTaskIndex = s.autoTaskIndex;
    PutText(r.autoTaskName, s.autoTaskName);
    r.startFullScreen = DecimalValue(s.startFullScreen);
    r.readOnly = DecimalValue(s.readOnly);
    PutText(r.recordPath, s.recordPath);
    PutText(r.picturePath, s.picturePath);
    PutText(r.talkPath, s.talkPath);
    PutText(r.downloadPath, s.downloadPath);
    r.recordMinutes = DecimalValue(s.recordMinutes);
    r.talkRecord = DecimalValue(s.talkRecord);
    r.windowToolbar = DecimalValue(s.windowToolbar);
    r.mapDeviceNames = DecimalValue(s.mapDeviceNames);
    r.mapFullShow = DecimalValue(s.mapFullShow);
    r.logCount = s.logCount;
    r.transportMode = DecimalValue(s.transportMode);
    r.playbackBeforeMinutes = s.playbackBeforeMinutes;
    r.timeInterval = s.timeInterval;
    r.timeBound = s.timeBound;
    for (int i = 0; i < 5; ++i)
        r.stateSwitches[i] = s.stateSwitches[i] != 0 ? 1 : 0;
    r.reserved = 0;
    r.osdPosition = s.osdPosition;
    r.osdTextSize = s.osdTextSize;
    r.osdDisabled = s.osdDisabled;
    PutHexColor(r.osdBkColor, s.osdBkColor);
    PutHexColor(r.osdTextColor, s.osdTextColor);
    for (int i = 0; i < 5; ++i)
        r.serial[i] = s.serial[i];
}

// The table must stay in ascending order, since the last entry that fits wins: 30 gives 25, 100 or
// more gives 100, and 0 or a negative maximum gives 1.
int FitSplitCount(int maximum)
{
    constexpr int kSplits[] = {1, 4, 6, 8, 9, 10, 13, 16, 20, 25, 36, 64, 100};
    int fitting = 1;
    for (int split : kSplits)
        if (split <= maximum)
            fitting = split;
    return fitting;
}

int MaxScreenValue(const CString& maxScreen)
{
    const long value = std::wcstol(maxScreen.GetString(), nullptr, 10);
    // Where long is wider than int, the clamp turns 5000000000 into 2147483647 instead of letting
    // the cast drop the high bits.
    return static_cast<int>(std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void LoadLocalConfig(const CString& folder, const tagLocalConfig* record, LocalSettings& settings)
{
    ApplyRecord(folder, record, settings);
    // The path is set before the INI step, which reads it from the settings.
    settings.configPath = folder + L"VSoft_Config.ini";
    ApplyIni(settings);
}

// Loading and saving both build the path here, so a change to the pattern makes existing rights
// files go unfound.
CString UserRightsFilePath(const CString& folder, const CString& serverAddress, const CString& userName)
{
    return folder + L"Right\\" + SafeFileNamePart(serverAddress) + L"_" + SafeFileNamePart(userName) + L".pw";
}

void LoadUserRights(const CString& folder, const CString& serverAddress, const CString& userName,
                    LocalSettings& settings)
{
    // The caller must have set userLevel before this call; the name is stored whatever the level.
    settings.userName = userName;
    if (settings.userLevel == 0) {
        settings.allRights = true;
        // The bytes are filled as well as the flag, so that RightGranted, which ignores the flag,
        // also answers yes.
        std::memset(settings.rights.flags, 1, sizeof(settings.rights.flags));
        return;
    }
    // Read-only, so that a write-protected rights file is still read.
    FILE* file = _wfopen(UserRightsFilePath(folder, serverAddress, userName), L"rb");
    if (file == nullptr)
        return;
    // Reading goes into a separate record so that a short file cannot leave the rights half
    // replaced. Bytes beyond the 28th are not looked at.
    tagUserRights read;
    const std::size_t count = std::fread(&read, 1, sizeof(read), file);
    std::fclose(file);
    if (count == sizeof(read))
        settings.rights = read;
}

// With settings and no all-rights flag, an index outside the record, such as -1 or 28, is refused
// by RightGranted.
bool UserMay(const LocalSettings* settings, int right)
{
    return settings == nullptr || settings->allRights || RightGranted(*settings, right);
}

bool RightGranted(const LocalSettings& settings, int right)
{
    return right >= 0 && right < static_cast<int>(sizeof settings.rights.flags) && settings.rights.flags[right] != 0;
}

bool SaveUserRights(const CString& folder, const CString& serverAddress, const CString& userName,
                    const tagUserRights& rights)
{
    // The result is not checked: the call also fails when the folder already exists, and a folder
    // that is really missing shows up as a failed write below.
    CreateDirectoryW(folder + L"Right", nullptr);
    tagUserRights written;
    // Copies into a record of its own, so the caller's rights stay as they are while the file
    // holds only 0 and 1.
    for (std::size_t i = 0; i < sizeof(written.flags); ++i)
        written.flags[i] = rights.flags[i] != 0 ? 1 : 0;
    written.flags[27] = 0;
    const CString path = UserRightsFilePath(folder, serverAddress, userName);
    return WriteWholeFile(path.GetString(), std::string_view(reinterpret_cast<const char*>(&written), sizeof(written)));
}
