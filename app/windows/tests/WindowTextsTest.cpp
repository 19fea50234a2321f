// Every window of the program on the demonstration site, logged in as admin, once the site's first
// alarm has come: each window made at start, each of its pages and tabs, what their buttons and
// menus open, and each dialog template opened bare, with every text drawn measured against the
// box it shows in, the windows around it and the colour under it. A text cut by its control, its
// letters cut at the top or bottom, a name ending in an ellipsis while its list leaves room to no
// column, a window standing over its letters, letters outside the windows it lies in, a text
// unreadable on its background or shown as a raw language key fails, one line per text.

#include "ProgramFolder.h"

#include "WindowTour.h"
#include "win/Profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// The tour under a language number of the local configuration: English, and one whose file
// the program does not ship.
class WindowTextsIn : public testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Languages, WindowTextsIn, testing::Values(2, 3), [](const testing::TestParamInfo<int>& info) {
    return info.param == 2 ? std::string("English") : "Number" + std::to_string(info.param);
});

TEST_P(WindowTextsIn, EveryWindowShowsItsTextsWholeReadableAndTranslated)
{
    if (!fs::exists(kBuiltProgram / "OVS200"))
        GTEST_SKIP() << "OVS200 is not built";
    TempFolder folder;
    Install(folder, false);
    SiteAtTourPace(folder);
    const std::wstring config = (folder.Native() / "VSoft_Config.ini").wstring();
    ASSERT_TRUE(
        WritePrivateProfileStringW(L"Interface", L"Solution", std::to_wstring(GetParam()).c_str(), config.c_str()));
    const fs::path shots = folder.Native("shots");
    ASSERT_EQ(RunProgram(folder, {"--screenshots", shots.string(), "--login", "admin:admin", "--all-windows",
                                  "--exit-after-login"}),
              0);

    std::ifstream report(shots / "texts.txt");
    std::string summary;
    ASSERT_TRUE(std::getline(report, summary)) << "the tour wrote its report";
    std::vector<std::string> faults;
    for (std::string line; std::getline(report, line);)
        faults.push_back(line);
    std::string listed;
    for (const std::string& fault : faults)
        listed += fault + "\n";
    EXPECT_TRUE(faults.empty()) << summary << "\n" << listed;

    // The tour went round: the windows made at start with their pages, and the bare templates.
    int pictures = 0;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(shots / "windows")) {
        ++pictures;
        names.push_back(entry.path().filename().string());
    }
    auto pictured = [&](const std::string& part) {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& name) { return name.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(pictured("AlarmCenter"));
    EXPECT_TRUE(pictured("template_222"));
    // The modal dialogs a person opens, with their data: the quit dialog from the main window's
    // button; the lock code asked when he takes every right there, and the rights dialog then
    // open to him from the configuration panel; the screen locked there and unlocked; the plan
    // dialog of the TV wall's decoder, opened by a double click on its box.
    for (const char* dialog : {"Quit_dialog___Quit", "Every_right___UnLock", "Licensed_To___Licensed_To", "Lock___Quit",
                               "Unlock___UnLock", "Decoder_plan___Plan_select"})
        EXPECT_TRUE(pictured(dialog)) << dialog;
    // Context menus opened by a right click, as shown: the device tree's.
    EXPECT_TRUE(pictured("VideoMonitor___menu_of_0_SysTreeView32_1004"));
    // The alarm centre once the site's first alarm has come: its device information list in place
    // of the alarm's videos, and the device alarm board.
    EXPECT_TRUE(pictured("AlarmCenter_list"));
    EXPECT_TRUE(pictured("AlarmCenter_board"));
    // The pane menu a right click on a pane opens, with the sub-menu its item opens; the channel
    // tiles a summary tile's double click opens on the board, and a channel tile's menu.
    for (const char* shown : {"Pane_menu.png", "Pane_menu___Save", "AlarmCenter_board__channels_of_tile",
                              "AlarmCenter_board___menu_of_a_channel_tile"})
        EXPECT_TRUE(pictured(shown)) << shown;
    EXPECT_GT(pictures, 100) << summary;
    // The main window's pages (the device panel's favourites and history, the PTZ page, the
    // monitor plans, the configuration page and what its buttons open: the local settings with
    // each of its tabs), the window full screen with its tool bar, and the alarm configuration
    // dialogs the alarm centre's buttons open with the site's data, and the send-to-VMS dialog the
    // tool bar at the foot of the alarm's videos opens.
    for (const char* shown :
         {"VideoMonitor_page_1_favourites", "VideoMonitor_page_1_history", "VideoMonitor_page_2", "VideoMonitor_page_3",
          "VideoMonitor_page_4", "VideoMonitor_page_4_button_5044___Local_Settings_tab_5", "Full_screen_tool_bar.png",
          "AlarmCenter_button_1101", "AlarmCenter_button_1103", "AlarmCenter_button_1104",
          "AlarmCenter_videos_tool_bar_button_1194___Send_to_TV_Wall"})
        EXPECT_TRUE(pictured(shown)) << shown;

    // Each page of the playback module, which the main window's button opens, measured as it shows
    // in the module (not as a bare template): the playback page, the download and local-file
    // pages, the slice analysis and the alarm search, each drawn in place of the others.
    std::ifstream seenFile(shots / "seen.txt");
    std::set<std::string> measured, inMenus;
    bool searchRow = false, logRow = false;
    std::set<std::string> lines;
    for (std::string line; std::getline(seenFile, line);) {
        if (line.rfind("template ", 0) == 0)
            continue;
        lines.insert(line);
        searchRow = searchRow || line.rfind("Alarm search | 0/SysListView32 1281 | Alarm(External alarm)!", 0) == 0;
        logRow = logRow || (line.rfind("Log-admin | SysListView32 1078 | ", 0) == 0 &&
                            line.find("| Alarm appear") != std::string::npos);
        measured.insert(line.substr(line.rfind(" | ") + 3));
        if (line.find(" | menu of ") != std::string::npos)
            inMenus.insert(line.substr(line.rfind(" | ") + 3));
    }
    for (const char* text : {"Organize", "Source", "Size (KB)", "Delete File", "Interval", "Alarm Type", "Alarm Hosts"})
        EXPECT_EQ(measured.count(text), 1u) << text;
    // The rights dialog's tree, and the device tree's menu items as its menu shows them.
    for (const char* text : {"Main Monitor", "Task Alarm On/Off"})
        EXPECT_EQ(measured.count(text), 1u) << text;
    // The alarm's row in the alarm list, measured with the site's data; the menus of that row, of
    // a device's row and of the blank area of the device information list (its order sub-menu).
    for (const char* text : {"Unconfirmed", "Video cover"})
        EXPECT_EQ(measured.count(text), 1u) << text;
    // The alarm found by the playback module's alarm search, and the operation log's entry of it
    // after its "Check".
    EXPECT_TRUE(searchRow);
    EXPECT_TRUE(logRow);
    // A recording's first minute downloaded on the download page, its row measured while it
    // downloads and once done, and the file found by Local Files among the downloads.
    for (const char* line :
         {"Download | 0/SysListView32 1015 | In download", "Download, finished | 0/SysListView32 1015 | Finish",
          "Local Files | 0/SysListView32 1223 | Download"})
        EXPECT_EQ(lines.count(line), 1u) << line;
    // The program update run to the site's answer: the files fetched and the end of the download.
    EXPECT_EQ(lines.count("Program Update | RichEdit20W 1084 | Download complete, OK restarts the program"), 1u);
    for (const char* text : {"Add to Favorites", "Device Time", "Reboot", "Confirm", "Linkage Preview", "By State"})
        EXPECT_EQ(inMenus.count(text), 1u) << text;
}

// What the tour counts as a raw key: a key the language file leaves without text that reads as
// no words, one whose entry is empty, or one shown as it is although the file has its text.
TEST(WindowTexts, ARawKeyIsAnUntranslatedIdentifierAnEmptyEntryOrAKeyShownAsItIs)
{
    TempFolder folder;
    folder.Write("English.ini", "[String]\nRelatePre=\nExit=\nListInfo=Alarm#List\nNoAlarm=NoAlarm\n");
    const std::wstring file = (folder.Native() / "English.ini").wstring();
    const std::set<std::wstring> untranslated{
        L"AlarmConfigB", L"iDmsAlarm", L"Disconnect", L"RelatePre", L"Board select is not right!",
        L"Exit",         L"SerialNum", L"视频丢失"};
    const struct Case {
        const wchar_t* text;
        bool raw;
    } cases[] = {{L"AlarmConfigB", true},
                 {L"iDmsAlarm", true},
                 {L"SerialNum", true},
                 {L"RelatePre", true},
                 {L"Exit", true},
                 {L"Disconnect", false},
                 {L"Board select is not right!", false},
                 {L"AlarmInfo", false},
                 // Shown as the key although the file has its text; a text that is its own key.
                 {L"ListInfo", true},
                 {L"NoAlarm", false},
                 // A Chinese key without English text; one the file translates.
                 {L"视频丢失", true},
                 {L"时间", false}};
    for (const Case& k : cases)
        EXPECT_EQ(IsRawLanguageKey(k.text, untranslated, file), k.raw) << k.text;
    // In Chinese the key is its own text.
    folder.Write("Chinese.ini", "[String]\n");
    EXPECT_FALSE(IsRawLanguageKey(L"视频丢失", untranslated, (folder.Native() / "Chinese.ini").wstring()));
}

}  // namespace
