/*
 * Holds the fixed facts the skin must agree with: bitmap names and sizes, button ids with their
 * image sets and rectangles, and the names of INI controls. Button tables are built anew and
 * returned by value, while the other tables are function-local statics, built at the first call
 * and returned by reference for the life of the program. In a button, source is the part cut out
 * of its bitmap and place is where it goes in its window; an empty place means the table gives no
 * position. The contact sheet draws its mock windows from these button tables, picking entries by
 * id.
 */
#include "Contract.h"

namespace skingen::contract {

namespace {

// The order is the slot order of a button: normal, down, over, disabled. Kind("Screen") gives
// Screen_normal.bmp, Screen_down.bmp, Screen_over.bmp and Screen_disable.bmp.
std::vector<std::string> Kind(const std::string& base, const char* disable = "disable")
{
    return {base + "_normal.bmp", base + "_down.bmp", base + "_over.bmp", base + "_" + disable + ".bmp"};
}

// Reads images[0] to images[3] without a check, so a list must hold at least four names; a state
// with no picture of its own repeats another name.
TableButton Make(int id, const std::vector<std::string>& images, Box source, Box place)
{
    TableButton b{id, {images[0], images[1], images[2], images[3]}, source, place};
    return b;
}

// Turns a corner and a size into edges: At(787, 732, 23, 27) is the box 787, 732, 810, 759.
Box At(int x, int y, int w, int h)
{
    return Box{x, y, x + w, y + h};
}

} // namespace

// The nine pieces of the main window, three by three. The contact sheet repeats these sizes as
// source boxes, so a change here needs the same change in MainDialog.
const std::vector<SizedBitmap>& FramePieces()
{
    static const std::vector<SizedBitmap> pieces = {
        {"bmp", "manage_left_up.bmp", 759, 650},   {"bmp", "manage_left_down.bmp", 759, 117},
        {"bmp", "manage_right_up.bmp", 264, 650},  {"bmp", "manage_right_down.bmp", 264, 117},
        {"bmp", "manage_mid_left.bmp", 759, 1},    {"bmp", "manage_mid_right.bmp", 264, 1},
        {"bmp", "manage_mid_up.bmp", 1, 650},      {"bmp", "manage_mid_down.bmp", 1, 117},
        {"bmp", "manage_mid.bmp", 1, 1},
    };
    return pieces;
}

std::vector<TableButton> ManageButtons()
{
    // The places hold for a window of this size. Those written with w or h keep their distance to
    // the right or bottom edge; the others are fixed from the top left.
    const int w = 1024, h = 768;
    std::vector<TableButton> buttons;
    const auto quit = Kind("ManageQuit");
    // The three buttons share one strip, each cut 56 pixels wide from x = 2 on. They are placed
    // side by side at x = 840, 896 and 952.
    const Box quitRects[3] = {{2, 0, 58, 21}, {58, 0, 114, 21}, {114, 0, 170, 21}};
    for (int i = 0; i < 3; ++i)
        buttons.push_back(Make(4981 + i, quit, quitRects[i], At(w - 184 + 56 * i, 2, 56, 21)));

    // The right column with page 0: "ChannelList" on top, the five page buttons at the bottom.
    const auto list = Kind("ManageList");
    buttons.push_back(Make(5273, list, {0, 0, 170, 29}, At(w - 184, 43, 170, 29)));
    // The five start at y = 768 - 193 = 575, one every 29 rows, so they touch and the last ends at
    // 720. Together with 5273 above, the ids run on to 5278.
    for (int i = 0; i < 5; ++i)
        buttons.push_back(Make(5274 + i, list, {0, 0, 170, 29}, At(w - 184, h - 193 + 29 * i, 170, 29)));

    const auto bottom = Kind("ManageBottom");
    // Neighbouring cuts of one strip, 120, 108, 108, 108 and 120 pixels wide, which makes 564.
    // They are 38 rows high, so a top of h - 38 sets them on the bottom edge.
    const Box bottomRects[5] = {{0, 1, 120, 39}, {120, 1, 228, 39}, {228, 1, 336, 39}, {336, 1, 444, 39}, {444, 1, 564, 39}};
    // Centres the 564-pixel strip under the grid, which starts at 14 and is 813 wide: 14 + 249 / 2
    // = 138, with the half pixel dropped.
    const int x0 = 14 + (813 - 564) / 2;
    // The left edges of bottomRects again, so the buttons lie as closely in the window as in the
    // strip. Change the two together.
    const int offsets[5] = {0, 120, 228, 336, 444};
    for (int i = 0; i < 5; ++i)
        buttons.push_back(Make(4988 + i, bottom, bottomRects[i],
                               At(x0 + offsets[i], h - 38, bottomRects[i].Width(), bottomRects[i].Height())));

    // A lamp looks the same in all four states, so one name fills the four slots.
    const std::vector<std::string> lampOn(4, "manage_light_on.bmp");
    const std::vector<std::string> lampOff(4, "manage_light_off.bmp");
    // Only the unlit lamp has a place, so a drawing of this table shows that one.
    buttons.push_back(Make(4993, lampOn, {0, 0, 23, 27}, {}));
    buttons.push_back(Make(4994, lampOff, {0, 0, 23, 27}, At(787, 732, 23, 27)));

    const auto screen = Kind("Screen");
    // Cell 0 is 21 pixels wide. From cell 1 on they are 26 wide and 32 apart, starting 5 pixels
    // before the multiple of 32: cell 1 is 27 to 53, cell 2 is 59 to 85.
    auto cell = [](int k) { return k == 0 ? Box{0, 0, 21, 22} : Box{32 * k - 5, 0, 32 * k + 21, 22}; };
    buttons.push_back(Make(4995, screen, cell(0), At(26, h - 73, 21, 22)));
    // Button i uses cell i + 1, since cell 0 went to 4995. For 4997, i is 1: cell 2, placed at x =
    // 90.
    for (int i = 0; i < 12; ++i)
        buttons.push_back(Make(4996 + i, screen, cell(i + 1), At(58 + 32 * i, h - 73, 26, 22)));
    // Cell 13 and id 5008 are passed over, yet the place follows on without a gap: 442 is 58 + 32
    // * 12. The next two buttons, at 474 and 506, keep the same step.
    buttons.push_back(Make(5009, screen, cell(14), At(442, h - 73, 26, 22)));
    buttons.push_back(Make(4975, Kind("Manageclose"), {0, 0, 22, 22}, At(474, h - 73, 22, 22)));
    buttons.push_back(Make(5685, Kind("Multi"), {0, 0, 22, 22}, At(506, h - 73, 22, 22)));
    buttons.push_back(Make(4984, Kind("Managelastrelate"), {0, 0, 66, 67}, {}));
    return buttons;
}

std::vector<TableButton> DeviceTreeButtons()
{
    // These sets have no disabled picture, so the fourth slot repeats the normal one.
    const std::vector<std::string> head = {"DeviceTreeHead_normal.bmp", "DeviceTreeHead_down.bmp",
                                           "DeviceTreeHead_over.bmp", "DeviceTreeHead_normal.bmp"};
    const std::vector<std::string> search = {"DeviceTree_normal.bmp", "DeviceTree_down.bmp", "DeviceTree_over.bmp",
                                             "DeviceTree_normal.bmp"};
    const std::vector<std::string> quit = {"DeviceTreeQuit_normal.bmp", "DeviceTreeQuit_down.bmp",
                                           "DeviceTreeQuit_over.bmp", "DeviceTreeQuit_normal.bmp"};
    // In the head buttons source and place are equal, because those bitmaps use the coordinates of
    // the panel itself. In the two search buttons only the rows differ, and the contact sheet sets
    // its own row for them. The contact sheet uses 1228, 145 and 1245 for the docked panel, and
    // 5013 to 5015 and 1095 for the floating one.
    return {
        Make(1228, head, {88, 6, 105, 22}, {88, 6, 105, 22}),
        Make(145, head, {114, 6, 130, 22}, {114, 6, 130, 22}),
        Make(1245, head, {140, 6, 157, 22}, {140, 6, 157, 22}),
        Make(5013, quit, {81, 4, 98, 20}, {81, 4, 98, 20}),
        Make(5014, quit, {107, 4, 123, 20}, {107, 4, 123, 20}),
        Make(5015, quit, {133, 4, 150, 20}, {133, 4, 150, 20}),
        Make(1097, search, {2, 15, 144, 34}, {2, 534, 144, 553}),
        Make(1096, search, {146, 15, 166, 34}, {146, 534, 166, 553}),
        Make(1095, quit, {162, 4, 176, 18}, {162, 4, 176, 18}),
    };
}

// Every entry has an empty place: the table fixes the images and the part cut from them, not a
// position. Ids 145, 1245 and 1228 also occur in DeviceTreeButtons with other images, so an id is
// unique only within its own table.
std::vector<TableButton> PtzButtons()
{
    const std::vector<std::string> face = {"PTZan_normal.bmp", "PTZan_down.bmp", "PTZan_over.bmp", "PTZan_disable.bmp"};
    // Only the mouse-over state has its own picture; pressed and disabled show the normal one.
    const std::vector<std::string> combo = {"PTZcom_normal.bmp", "PTZcom_normal.bmp", "PTZcom_over.bmp",
                                            "PTZcom_normal.bmp"};
    std::vector<TableButton> buttons;
    for (int id : {1425, 1426, 1427, 1428, 1429, 1430, 1431, 1432, 1433, 1434, 145, 1245, 1228})
        buttons.push_back(Make(id, face, {2, 1, 62, 22}, {}));
    for (int id : {1455, 1477})
        buttons.push_back(Make(id, combo, {6, 3, 163, 22}, {}));
    return buttons;
}

const std::vector<PtzSkin>& PtzSkins()
{
    static const std::vector<PtzSkin> skins = {{"Manage_Ptz_config.ini", 170, 500}, {"Ptz_config.ini", 182, 509}};
    return skins;
}

// Each pair is a group and a control name within it.
const std::vector<std::pair<const char*, const char*>>& PtzControls()
{
    static const std::vector<std::pair<const char*, const char*>> controls = {
        {"MainButtons", "Simulate"},
        {"MainButtons", "Sit"},
        {"MainButtons", "Up"},
        {"MainButtons", "Left"},
        {"MainButtons", "Down"},
        {"MainButtons", "Right"},
        {"MainButtons", "Leftup"},
        {"MainButtons", "Leftdown"},
        {"MainButtons", "Rightdown"},
        {"MainButtons", "Rightup"},
        {"MainButtons", "Addzoom"},
        {"MainButtons", "Reducezoom"},
        {"MainButtons", "Addfocus"},
        {"MainButtons", "Reducefocus"},
        {"MainButtons", "Addaperture"},
        {"MainButtons", "Reduceaperture"},
        {"MainButtons", "Switch"},
        {"MainButtons", "Point"},
        {"MainButtons", "Loop"},
        {"MainButtons", "Other"},
        {"InfoBox", "PtzName"},
        {"InfoBox", "Step"},
        {"InfoBox", "Zoom"},
        {"InfoBox", "Focus"},
        {"InfoBox", "Aperture"},
        {"Slider", "StepLength"},
    };
    return controls;
}

// Pieces for both forms of the panel. The docked one is 167 wide. The floating one adds the left
// and right borders, 9 + 167 + 6 = 182, and its borders are 464 high, which with 32 above and 13
// below makes 509.
const std::vector<SizedBitmap>& DeviceTreePieces()
{
    static const std::vector<SizedBitmap> pieces = {
        {"bmp", "DeviceTree_head.bmp", 167, 34}, {"bmp", "DeviceTree_mid.bmp", 167, 1},
        {"bmp", "DeviceTree_bg.bmp", 167, 39},   {"bmp", "DeviceTree_head1.bmp", 182, 32},
        {"bmp", "DeviceTree_bottom.bmp", 182, 13}, {"bmp", "DeviceTree_left.bmp", 9, 464},
        {"bmp", "DeviceTree_right.bmp", 6, 464},
    };
    return pieces;
}

// The flag is true for pieces at the top of a panel and false for those at the bottom. The first
// two belong to the floating form, the last two to the docked one.
const std::vector<CornerUse>& DeviceTreeCorners()
{
    static const std::vector<CornerUse> corners = {{"DeviceTree_head1.bmp", true},
                                                   {"DeviceTree_bottom.bmp", false},
                                                   {"DeviceTree_head.bmp", true},
                                                   {"DeviceTree_bg.bmp", false}};
    return corners;
}

std::vector<TableButton> MonitorButtons()
{
    const std::vector<std::string> monitor = Kind("Monitor");
    std::vector<TableButton> buttons;
    // One button every 36 rows, 28 high, so 8 rows stay free between them; the last covers 151 to
    // 179, inside the 201 rows of Monitor_bg.bmp. Source equals place, so the button bitmaps share
    // the coordinates of the panel.
    for (int i = 0; i < 5; ++i)
        buttons.push_back(Make(5038 + i, monitor, At(12, 7 + 36 * i, 140, 28), At(12, 7 + 36 * i, 140, 28)));
    buttons.push_back(Make(5043, Kind("MonitorConfigHead"), {162, 4, 175, 17}, {162, 4, 175, 17}));
    return buttons;
}

// The side borders are 6 left and 9 right, the other way round from the device tree, with the same
// total of 182. The heights 23 + 475 + 11 make 509.
const std::vector<SizedBitmap>& MonitorPieces()
{
    static const std::vector<SizedBitmap> pieces = {
        {"bmp", "Monitor_bg.bmp", 167, 201},       {"bmp", "MonitorConfig_mid.bmp", 167, 1},
        {"bmp", "MonitorConfig_top.bmp", 182, 23}, {"bmp", "MonitorConfig_bottom.bmp", 182, 11},
        {"bmp", "Monitor_left.bmp", 6, 475},       {"bmp", "Monitor_right.bmp", 9, 475},
    };
    return pieces;
}

// The names must match those in MonitorPieces. The MonitorConfig pieces are shared with the
// configuration menu and appear in its corner table with the same flags.
const std::vector<CornerUse>& MonitorCorners()
{
    static const std::vector<CornerUse> corners = {{"MonitorConfig_top.bmp", true},
                                                   {"MonitorConfig_bottom.bmp", false},
                                                   {"Monitor_bg.bmp", true},
                                                   {"MonitorConfig_mid.bmp", false}};
    return corners;
}

std::vector<TableButton> ConfigMenuButtons()
{
    const std::vector<std::string> config = Kind("Config");
    // Image slot and place slot of each captioned button; the administration pages share slot 1.
    const int slots[13][2] = {{0, 0}, {2, 2}, {3, 3},  {4, 4},  {5, 5},  {6, 6}, {1, 7},
                              {1, 8}, {1, 9}, {1, 10}, {1, 11}, {1, 12}, {1, 13}};
    const int ids[13] = {5044, 5674, 5675, 5046, 5045, 5051, 5680, 5681, 5682, 5683, 5684, 5689, 5690};
    std::vector<TableButton> buttons;
    for (int i = 0; i < 13; ++i)
        buttons.push_back(
            Make(ids[i], config, At(12, 7 + 36 * slots[i][0], 140, 28), At(12, 7 + 36 * slots[i][1], 140, 28)));
    // Uses the same images and box as button 5043 of the monitor menu, so a change to that picture
    // shows in both.
    buttons.push_back(Make(5052, Kind("MonitorConfigHead"), {162, 4, 175, 17}, {162, 4, 175, 17}));
    return buttons;
}

// Three MonitorConfig pieces are also listed in MonitorPieces. One bitmap cannot have two sizes,
// so the entries must stay the same in both tables.
const std::vector<SizedBitmap>& ConfigMenuPieces()
{
    static const std::vector<SizedBitmap> pieces = {
        {"bmp", "Config_bg.bmp", 167, 474},        {"bmp", "MonitorConfig_mid.bmp", 167, 1},
        {"bmp", "MonitorConfig_top.bmp", 182, 23}, {"bmp", "MonitorConfig_bottom.bmp", 182, 11},
        {"bmp", "Config_left.bmp", 6, 508},        {"bmp", "Config_right.bmp", 9, 508},
    };
    return pieces;
}

std::vector<TableButton> DeviceStatusButtons()
{
    // The mouse-over slot repeats the normal picture, and the five groups share one disabled
    // picture. Its name has a capital D, unlike the "_disable" endings elsewhere.
    const auto channel = [](const std::string& base) {
        return std::vector<std::string>{base + "_normal.bmp", base + "_down.bmp", base + "_normal.bmp",
                                        "DevState_Disable.bmp"};
    };
    // As above, but with a disabled picture for each base name.
    const auto device = [](const std::string& base) {
        return std::vector<std::string>{base + "_normal.bmp", base + "_down.bmp", base + "_normal.bmp",
                                        base + "_disable.bmp"};
    };
    // The widths 44, 47 and 45 put the three places edge to edge from x = 20 to 156.
    std::vector<TableButton> buttons = {
        Make(5291, device("Diskbreak"), {0, 0, 44, 44}, {20, 30, 64, 65}),
        Make(5292, device("Diskfull"), {0, 0, 47, 44}, {64, 30, 111, 65}),
        Make(5293, device("DevTalkState"), {0, 0, 45, 44}, {111, 30, 156, 65}),
    };
    // The first icon of each group in the full layout.
    const std::pair<int, const char*> groups[] = {
        {5294, "DevRecord"}, {5360, "DevMotion"}, {5430, "DevShelter"}, {5500, "DevLost"}, {5570, "DevOut"}};
    // Counts the groups, since the loop has no index: the icons start at y = 100, 189, 278, 367
    // and 456. The order of groups therefore sets the order on the panel.
    int k = 0;
    for (const auto& [id, base] : groups)
        buttons.push_back(Make(id, channel(base), {0, 0, 17, 22}, At(14, 100 + 89 * k++, 17, 17)));
    return buttons;
}

const std::vector<SizedBitmap>& DeviceStatusPieces()
{
    // The pane menu's TV-wall lists blit the same background at their own size, up to 136 x 1030.
    static const std::vector<SizedBitmap> pieces = {{"bmp", "StateShow_bg.bmp", 174, 1030}};
    return pieces;
}

// Differs from MonitorCorners only in the background bitmap, Config_bg.bmp.
const std::vector<CornerUse>& ConfigMenuCorners()
{
    static const std::vector<CornerUse> corners = {{"MonitorConfig_top.bmp", true},
                                                   {"MonitorConfig_bottom.bmp", false},
                                                   {"Config_bg.bmp", true},
                                                   {"MonitorConfig_mid.bmp", false}};
    return corners;
}

// The sizes are 0 here, unlike in the other bitmap tables, so no measure can be read from this
// list. The contact sheet takes the cap widths from the pictures themselves, but counts on
// Progress_Mid.bmp having a source of 1 x 12.
const std::vector<SizedBitmap>& SplashBitmaps()
{
    static const std::vector<SizedBitmap> bitmaps = {
        {"LoginWait", "LoginWait_C.bmp", 0, 0},    {"LoginWait", "LoginWait_E.bmp", 0, 0},
        {"LoginWait", "Progress_Left.bmp", 0, 0},  {"LoginWait", "Progress_Mid.bmp", 0, 0},
        {"LoginWait", "Progress_Right.bmp", 0, 0},
    };
    return bitmaps;
}

const std::vector<const char*>& LoginIniFiles()
{
    static const std::vector<const char*> files = {"Login_config_C.ini", "Login_config_E.ini", "Login_config_I.ini"};
    return files;
}

// A control is known by group and name together: "UserName" stands under both IPCombo and
// StaticText, and "Monitor1" under MainButtons and StaticText.
const std::vector<IniControl>& LoginControls()
{
    static const std::vector<IniControl> controls = {
        {"MainButtons", "Ok"},          {"MainButtons", "Cancel"},       {"MainButtons", "SavePassword"},
        {"MainButtons", "AutoLogin"},   {"IPCombo", "ServerIp"},         {"IPCombo", "UserName"},
        {"StaticText", "StaticIp"},     {"StaticText", "UserName"},      {"StaticText", "Password"},
        {"StaticText", "SavePassword"}, {"StaticText", "AutoLogin"},     {"StaticText", "Port"},
        {"MainButtons", "Monitor1"},    {"MainButtons", "Monitor2"},     {"MainButtons", "Monitor3"},
        {"MainButtons", "High"},        {"StaticText", "MonitorState"},  {"StaticText", "Monitor1"},
        {"StaticText", "Monitor2"},     {"StaticText", "Monitor3"},
    };
    return controls;
}

// Boxes are given as left, top, right, bottom, so the first is 134 x 20. The contact sheet draws
// its sample password inside that one, at (104, 145).
const std::vector<Box>& LoginFixedEdits()
{
    static const std::vector<Box> edits = {{99, 142, 233, 162}, {284, 94, 324, 108}};
    return edits;
}

// Both buttons have the same place, so drawing the two would put one over the other.
std::vector<TableButton> QuitButtons()
{
    return {Make(4946, Kind("LoginIn"), {0, 0, 29, 30}, {34, 64, 63, 94}),
            Make(4947, Kind("LoginOut"), {0, 0, 29, 30}, {34, 64, 63, 94})};
}

// "Lock", "Change" and "Quit" each stand in both groups, so a lookup by name alone would be
// ambiguous.
const std::vector<IniControl>& QuitControls()
{
    static const std::vector<IniControl> controls = {
        {"MainButtons", "Lock"}, {"MainButtons", "Change"}, {"MainButtons", "Quit"}, {"MainButtons", "Cancel"},
        {"InfoBox", "Lock"},     {"InfoBox", "Change"},     {"InfoBox", "Quit"},     {"InfoBox", "License"},
    };
    return controls;
}

// "Search" is both a button and a combo, and "FileType" and "User" are both a combo and a static
// text.
const std::vector<IniControl>& LocalSearchControls()
{
    static const std::vector<IniControl> controls = {
        {"MainButtons", "OpenFile"},
        {"MainButtons", "Snapshot"},
        {"MainButtons", "Pause"},
        {"MainButtons", "Play"},
        {"MainButtons", "Slow"},
        {"MainButtons", "Fast"},
        {"MainButtons", "FirstF"},
        {"MainButtons", "LastF"},
        {"MainButtons", "Stop"},
        {"MainButtons", "DelFile"},
        {"MainButtons", "Search"},
        {"MainButtons", "Mute"},
        {"MainButtons", "SearchTree"},
        {"MainButtons", "RecyclePlay"},
        {"MainButtons", "Multi"},
        {"Combo", "FileType"},
        {"Combo", "User"},
        {"Combo", "Search"},
        {"StaticText", "StartTime"},
        {"StaticText", "EndTime"},
        {"StaticText", "FileType"},
        {"StaticText", "User"},
        {"StaticText", "PlayInfo"},
        {"StaticText", "PlayBackground"},
        {"Slider", "PlayControl"},
    };
    return controls;
}

const std::vector<IniControl>& SliceAnalyseControls()
{
    // The lambda runs once, at the first call, so the list can be put together in steps and still
    // be const afterwards.
    static const std::vector<IniControl> controls = [] {
        std::vector<IniControl> list = {
            {"MainButtons", "StartAnalyse"}, {"MainButtons", "Mute"},     {"MainButtons", "Snapshot"},
            {"MainButtons", "Pause"},        {"MainButtons", "Play"},     {"MainButtons", "Fast"},
            {"MainButtons", "Slow"},         {"MainButtons", "NextF"},    {"MainButtons", "Stop"},
            {"MainButtons", "Exit"},         {"MainButtons", "Left"},     {"MainButtons", "Right"},
            {"Combo", "BeforTime"},          {"Combo", "AfterTime"},      {"Combo", "Interval"},
            {"StaticText", "PlayWnd"},       {"StaticText", "NormalWnd"}, {"StaticText", "Before"},
            {"StaticText", "After"},         {"StaticText", "Interval"},  {"StaticText", "Time"},
            {"Slider", "PlayControl"},
        };
        static const char* const numbered[] = {"ZoomWnd1",  "ZoomWnd2",  "ZoomWnd3",  "FlagTime1", "FlagTime2",
                                               "FlagTime3", "FlagTime4", "FlagTime5", "FlagTime6", "FlagTime7",
                                               "FlagTime8", "FlagNum1",  "FlagNum2",  "FlagNum3",  "FlagNum4",
                                               "FlagNum5",  "FlagNum6",  "FlagNum7",  "FlagNum8"};
        // Adds 3 + 8 + 8 = 19 numbered names to the 22 written out above, 41 in all. They go after
        // "PlayControl", so the static texts do not stand in one block.
        for (const char* name : numbered)
            list.push_back({"StaticText", name});
        return list;
    }();
    return controls;
}

const std::vector<Box>& SliceAnalyseFixedPlaces()
{
    static const std::vector<Box> places = [] {
        std::vector<Box> list = {{652, 566, 728, 587}, {933, 545, 992, 553}};
        // Eight boxes of 115 x 86, one every 117 pixels, which leaves 2 between them: the first
        // spans 46 to 161, the last 865 to 980. They follow the two single boxes, so box k has
        // index k + 2.
        for (int k = 0; k < 8; ++k)
            list.push_back({46 + 117 * k, 600, 161 + 117 * k, 686});
        return list;
    }();
    return places;
}

} // namespace skingen::contract
