/*
 * Checks how the program's local settings are put together and who may do what with them.
 * LoadLocalConfig fills a LocalSettings from built-in defaults, an optional stored record and the
 * VSoft_Config.ini of the program folder; LoadUserRights then sets the right flags from a file
 * named after host and user, and RightGranted and UserMay answer from those flags. Tests that
 * touch files pass a TempFolder as the program folder, so they start without an ini or rights
 * file. The user level has to be set before LoadUserRights runs, because level 0 gets its rights
 * without a file.
 */
#include "users/LocalConfig.h"
#include "TempFolder.h"

#include "win/Profile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>

namespace {

tagLocalConfig MakeRecord()
{
    tagLocalConfig record;
    // Zeroed first, so every field not set below reads as 0 or as an empty text instead of stack
    // garbage.
    std::memset(&record, 0, sizeof(record));
    std::strcpy(record.startScreen, "16");
    record.treeLevel = 3;
    record.monitors[2] = 2;
    record.autoTaskIndex = 7;
    // The record holds UTF-8 bytes: C3 A9 is one accented letter, which must arrive in the
    // settings as the single wide character 00E9.
    std::strcpy(record.autoTaskName, "Lobby \xC3\xA9");
    record.startFullScreen = 1;
    std::strcpy(record.recordPath, "/data/rec");
    record.recordMinutes = 30;
    record.logCount = 800;
    record.transportMode = 1;
    record.playbackBeforeMinutes = 5;
    record.stateSwitches[0] = 0;
    // Neither 0 nor 1 on purpose: the setting is expected to come out as 1.
    record.stateSwitches[1] = 7;
    record.osdPosition = 4;
    std::strcpy(record.osdBkColor, "ff00");
    std::strcpy(record.osdTextColor, "zz");
    record.serial[1] = 19200;
    return record;
}

} // namespace

TEST(LocalConfig, WithoutRecordTheDefaultsApply)
{
    TempFolder temp;
    LocalSettings settings;
    // With a null record and no ini file in the folder, only the defaults are left to answer.
    LoadLocalConfig(temp.Path(), nullptr, settings);
    EXPECT_EQ(settings.startSplitCount, L"4");
    EXPECT_EQ(settings.treeLevel, L"0");
    EXPECT_EQ(settings.windowToolbar, L"1");
    EXPECT_EQ(settings.mapDeviceNames, L"1");
    EXPECT_EQ(settings.recordPath, temp.Path() + L"Record");
    EXPECT_EQ(settings.downloadPath, temp.Path() + L"Download");
    EXPECT_EQ(settings.recordMinutes, L"60");
    EXPECT_EQ(settings.transportMode, L"2");
    EXPECT_EQ(settings.playbackBeforeMinutes, 10);
    EXPECT_EQ(settings.logCount, 3000);
    EXPECT_EQ(settings.osdBkColor, RGB(50, 50, 50));
    EXPECT_EQ(settings.serial[1], 9600);
    EXPECT_EQ(settings.maxScreen, L"100");
    EXPECT_EQ(settings.remote, L"0");
    EXPECT_EQ(settings.assist2, 2);
    EXPECT_EQ(settings.loginColor, RGB(64, 64, 64));
    EXPECT_EQ(settings.videoBorderColor, RGB(21, 167, 252));
    EXPECT_EQ(settings.maxFaceSize, 300);
    EXPECT_EQ(settings.eyeConfidence, 51);
    EXPECT_EQ(settings.configPath, temp.Path() + L"VSoft_Config.ini");
    // These flags hold before any LoadUserRights call; the rights tests below tell an untouched
    // table from a loaded one by 0 and 21 being set and 1 being clear.
    EXPECT_EQ(settings.rights.flags[0], 1);
    EXPECT_EQ(settings.rights.flags[21], 1);
    EXPECT_EQ(settings.rights.flags[1], 0);
}

TEST(LocalConfig, RecordFieldsBecomeSettings)
{
    TempFolder temp;
    const tagLocalConfig record = MakeRecord();
    LocalSettings settings;
    LoadLocalConfig(temp.Path(), &record, settings);
    EXPECT_EQ(settings.startSplitCount, L"16");
    EXPECT_EQ(settings.treeLevel, L"3");
    EXPECT_EQ(settings.monitors[2], 2);
    EXPECT_EQ(settings.autoTaskIndex, 7);
    EXPECT_EQ(settings.autoTaskName, L"Lobby \u00e9");
    EXPECT_EQ(settings.startFullScreen, L"1");
    EXPECT_EQ(settings.recordPath, L"/data/rec");
    EXPECT_EQ(settings.recordMinutes, L"30");
    EXPECT_EQ(settings.logCount, 800);
    EXPECT_EQ(settings.transportMode, L"1");
    EXPECT_EQ(settings.stateSwitches[0], 0);
    EXPECT_EQ(settings.stateSwitches[1], 1);
    EXPECT_EQ(settings.osdPosition, 4);
    // The text is read as hexadecimal: ff00 gives 0x00FF00, and as COLORREF keeps red in its
    // lowest byte, this is full green.
    EXPECT_EQ(settings.osdBkColor, static_cast<COLORREF>(0xff00));
    EXPECT_EQ(settings.osdTextColor, RGB(255, 255, 255));  // no hexadecimal: unchanged
    EXPECT_EQ(settings.serial[1], 19200);
}

TEST(LocalConfig, UnterminatedRecordTextsStayInsideTheirFields)
{
    TempFolder temp;
    tagLocalConfig record = MakeRecord();
    // Fills the whole field and leaves no terminator, so a reader that looks for one would run on
    // into the bytes behind the field.
    std::memset(record.startScreen, '9', sizeof(record.startScreen));
    LocalSettings settings;
    LoadLocalConfig(temp.Path(), &record, settings);
    EXPECT_EQ(settings.startSplitCount.GetLength(), 36);
}

TEST(LocalConfig, IniKeysOverrideOrKeepTheirValues)
{
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
        std::function<bool(const LocalSettings&)> check;
    };
    // Must outlive the table below, which keeps only the pointer from c_str().
    const std::wstring tooLong(256, L'7');
    // Each row sets one key and may also check a neighbour that has to keep its default. Unusable
    // values differ by key: MaxScreen 0 or 256 characters long keeps 100, a colour with two parts
    // keeps its default, but a non-hexadecimal Rect part becomes 0. A colour part of 256 wraps to
    // 0, as a colour channel is one byte, and the 35 characters of the face address are cut to 31.
    const Case cases[] = {
        // Written as left, right, top, bottom; kept as left, top, right, bottom.
        {L"Ex", L"Rect", L"a&14&ff&200",
         [](const LocalSettings& s) {
             // The parts are hexadecimal: a, 14, ff and 200 are 10, 20, 255 and 512. The second
             // part lands at index 2 and the third at index 1.
             return s.mainRect[0] == 10 && s.mainRect[2] == 20 && s.mainRect[1] == 255 && s.mainRect[3] == 512;
         }},
        {L"Ex", L"Rect", L"a&zz&1&1",
         [](const LocalSettings& s) { return s.mainRect[0] == 10 && s.mainRect[2] == 0 && s.mainRect[1] == 0; }},
        {L"Ex", L"Defend", L"1", [](const LocalSettings& s) { return s.defend == 1; }},
        {L"Ex", L"Alarm", L"abc", [](const LocalSettings& s) { return s.alarm == 0; }},
        {L"Ex", L"License", L"414243", [](const LocalSettings& s) { return s.lockCode == L"414243"; }},
        {L"Hide", L"MaxScreen", L"0", [](const LocalSettings& s) { return s.maxScreen == L"100"; }},
        {L"Hide", L"MaxScreen", tooLong.c_str(), [](const LocalSettings& s) { return s.maxScreen == L"100"; }},
        {L"Hide", L"Remote", L"1", [](const LocalSettings& s) { return s.remote == L"1"; }},
        {L"Hide", L"Board", L"3", [](const LocalSettings& s) { return s.board == 3; }},
        {L"Hide", L"Assist1", L"5", [](const LocalSettings& s) { return s.assist1 == 5 && s.assist2 == 2; }},
        {L"Ex", L"LoginColor", L"255&000&000", [](const LocalSettings& s) { return s.loginColor == RGB(255, 0, 0); }},
        {L"Ex", L"VideoBkColor", L"1&2", [](const LocalSettings& s) { return s.videoBkColor == RGB(27, 27, 27); }},
        {L"Ex", L"VideoBorderColor", L"256&1&2",
         [](const LocalSettings& s) { return s.videoBorderColor == RGB(0, 1, 2); }},
        {L"Face_DB", L"ipaddr", L"192.168.100.200.300.400.500.600.700",
         [](const LocalSettings& s) { return s.faceAddress.GetLength() == 31; }},
        {L"Face_DB", L"port", L"3306", [](const LocalSettings& s) { return s.facePort == 3306; }},
        {L"Face_Config", L"MinFaceSize", L"60",
         [](const LocalSettings& s) { return s.minFaceSize == 60 && s.maxFaceSize == 300; }},
    };
    for (const Case& c : cases) {
        // A new folder for each row, so a key written for one cannot decide the result of the
        // next.
        TempFolder temp;
        WritePrivateProfileStringW(c.section, c.key, c.value, temp.Path() + L"VSoft_Config.ini");
        LocalSettings settings;
        LoadLocalConfig(temp.Path(), nullptr, settings);
        EXPECT_TRUE(c.check(settings)) << c.section << L"/" << c.key << L"=" << c.value;
    }
}

TEST(LocalConfig, MaxScreenReadsAsTheLibraryReadsADecimal)
{
    // Leading blanks and a sign are accepted, reading stops at the first character that is no
    // digit, text without a number gives 0, and a value beyond the int range stops at its limit
    // instead of wrapping.
    const struct {
        const wchar_t* text;
        int value;
    } cases[] = {
        {L"100", 100},
        {L"9", 9},
        {L" 12", 12},
        {L"+7", 7},
        {L"-3", -3},
        {L"16 panes", 16},
        {L"abc", 0},
        {L"", 0},
        {L"99999999999", INT_MAX},
        {L"-99999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaxScreenValue(c.text), c.value) << c.text;
}

TEST(LocalConfig, MaxScreenLowersTheStartDivision)
{
    struct Case {
        const wchar_t* maxScreen;
        const char* stored;
        const wchar_t* start;
    };
    // The start division drops to one that fits under the limit, not always to the limit itself:
    // 16 under 12 becomes 10. A limit of 0 is ignored, 64 is above 16 and changes nothing, and a
    // negative limit still leaves 1.
    const Case cases[] = {
        {L"9", "16", L"9"}, {L"12", "16", L"10"}, {L"0", "16", L"16"},
        {L"64", "16", L"16"}, {L"-3", "4", L"1"},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        WritePrivateProfileStringW(L"Hide", L"MaxScreen", c.maxScreen, temp.Path() + L"VSoft_Config.ini");
        tagLocalConfig record = MakeRecord();
        std::strcpy(record.startScreen, c.stored);
        LocalSettings settings;
        LoadLocalConfig(temp.Path(), &record, settings);
        EXPECT_EQ(settings.startSplitCount, c.start) << c.maxScreen;
    }
}

TEST(LocalConfig, AutoLoginIsReadAndRewrittenAsOne)
{
    TempFolder temp;
    const CString file = temp.Path() + L"VSoft_Config.ini";
    WritePrivateProfileStringW(L"Login_Info", L"AutoLogin", L"0", file);
    LocalSettings settings;
    // The setting takes the value found in the file, and the same call leaves 1 in the file, so
    // the stored 0 counts for one start only.
    LoadLocalConfig(temp.Path(), nullptr, settings);
    EXPECT_EQ(settings.autoLogin, 0);
    wchar_t value[16] = {};
    GetPrivateProfileStringW(L"Login_Info", L"AutoLogin", L"", value, 16, file);
    EXPECT_STREQ(value, L"1");

    // A second object, so that the 1 can only come from the rewritten file or a default, not from
    // the first load.
    LocalSettings next;
    LoadLocalConfig(temp.Path(), nullptr, next);
    EXPECT_EQ(next.autoLogin, 1);
}

TEST(UserRights, LevelZeroHasEveryRightWithoutAFile)
{
    TempFolder temp;
    LocalSettings settings;
    settings.userLevel = 0;
    // No rights file exists here; the level alone sets allRights and every flag.
    LoadUserRights(temp.Path(), L"10.0.0.1", L"admin", settings);
    EXPECT_TRUE(settings.allRights);
    for (BYTE flag : settings.rights.flags)
        EXPECT_EQ(flag, 1);
}

TEST(UserRights, RightsFileIsReadEvenWhenReadOnly)
{
    TempFolder temp;
    // One byte per right, at the right's own index. Bytes 3 and 27 are set; 27 is the last of the
    // 28.
    std::string bytes(28, '\0');
    bytes[3] = 1;
    bytes[27] = 1;
    temp.Write("Right/10.0.0.1_op.pw", bytes);
    // Without write permission, an open that also asks for writing is refused to an ordinary
    // account, so the reader has to open for reading only.
    std::filesystem::permissions(temp.Native("Right/10.0.0.1_op.pw"), std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::replace);
    LocalSettings settings;
    settings.userLevel = 2;
    LoadUserRights(temp.Path(), L"10.0.0.1", L"op", settings);
    EXPECT_FALSE(settings.allRights);
    // Set by default, so a 0 here shows that the file replaced the table rather than adding to it.
    EXPECT_EQ(settings.rights.flags[0], 0);
    EXPECT_EQ(settings.rights.flags[3], 1);
    EXPECT_EQ(settings.rights.flags[27], 1);
    EXPECT_EQ(temp.Read("Right/10.0.0.1_op.pw"), bytes);
}

TEST(UserRights, MissingOrShortFileKeepsThePreviousRights)
{
    TempFolder temp;
    LocalSettings settings;
    settings.userLevel = 1;
    LoadUserRights(temp.Path(), L"host", L"nobody", settings);
    EXPECT_EQ(settings.rights.flags[0], 1);
    EXPECT_EQ(settings.rights.flags[21], 1);

    // All ten bytes are 1, so copying even part of the short file would set flag 1, which is clear
    // by default.
    temp.Write("Right/host_short.pw", std::string(10, '\x01'));
    LoadUserRights(temp.Path(), L"host", L"short", settings);
    EXPECT_EQ(settings.rights.flags[1], 0);
}

// Every window asks these two readers: the record's own byte, and the same with the all-rights
// flag (an administrator, or the lock code) and the time before a login granting everything.
TEST(UserRights, ReadersAnswerTheFilesBytesWithinTheRecordAndTheAllRightsFlag)
{
    TempFolder temp;
    std::string bytes(28, '\0');
    bytes[3] = 1;
    bytes[27] = 1;
    temp.Write("Right/10.0.0.1_op.pw", bytes);
    LocalSettings operatorSettings;
    operatorSettings.userLevel = 2;
    LoadUserRights(temp.Path(), L"10.0.0.1", L"op", operatorSettings);
    LocalSettings adminSettings;
    adminSettings.userLevel = 0;
    LoadUserRights(temp.Path(), L"10.0.0.1", L"admin", adminSettings);

    // Rights run from 0 to 27; -1, 28 and 63 lie outside. There RightGranted answers false even
    // for the administrator, while UserMay still answers true because allRights decides first.
    const struct {
        int right;
        bool operatorMay;
        bool adminByte;
    } cases[] = {{-1, false, false}, {0, false, true},   {3, true, true},
                 {27, true, true},   {28, false, false}, {63, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(RightGranted(operatorSettings, c.right), c.operatorMay) << c.right;
        EXPECT_EQ(UserMay(&operatorSettings, c.right), c.operatorMay) << c.right;
        EXPECT_EQ(RightGranted(adminSettings, c.right), c.adminByte) << c.right;
        EXPECT_TRUE(UserMay(&adminSettings, c.right)) << c.right;
        // A null pointer stands for the time before a login.
        EXPECT_TRUE(UserMay(nullptr, c.right)) << c.right;
    }
}

TEST(UserRights, NamesFromTheLoginCannotLeaveTheRightsFolder)
{
    // Separators and characters not allowed in file names each become an underscore, while dots
    // inside a longer name stay.
    const CString path = UserRightsFilePath(L"/prog/", L"..\\..\\etc", L"a/b:c*?\"<>|");
    EXPECT_EQ(path, L"/prog/Right\\.._.._etc_a_b_c______.pw");
    // A name made of dots alone is replaced too: two underscores for each name and one that joins
    // them make five.
    EXPECT_EQ(UserRightsFilePath(L"/prog/", L"..", L".."), L"/prog/Right\\_____.pw");

    TempFolder temp;
    // Lies beside the Right folder, not in it. Its bytes are all 1, so flag 1 would be set if this
    // file were read.
    temp.Write("secret.pw", std::string(28, '\x01'));
    LocalSettings settings;
    settings.userLevel = 1;
    LoadUserRights(temp.Path(), L"..", L"..\\secret", settings);
    EXPECT_EQ(settings.rights.flags[1], 0);
}
