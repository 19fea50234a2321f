// Runs the generator on the repository's description into a fresh folder and holds the result
// to what the windows read: names, sizes, source rectangles, INI keys, button states and the
// key-colour cut-outs.

#include "ContactSheet.h"
#include "Contract.h"
#include "Glyphs.h"
#include "SkinTestSupport.h"

#include "win/Profile.h"
#include "win/Utf.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace skingen::test {
namespace {

// The generator runs once for the whole suite and the tests read its output back from disk, so
// loading, painting and writing are covered together. All tests share one folder and one
// description and must leave them as they are; the sheet.png that one test adds is no .bmp file
// and disturbs no count.
class GeneratedSkin : public ::testing::Test {
protected:
    // The order is fixed: the description is validated before files are generated from it, and the
    // folder exists before they are written. A write error ends the set-up here.
    static void SetUpTestSuite()
    {
        folder_ = new TempFolder;
        description_ = new Description(LoadDescription(SKINGEN_SKINS));
        Validate(*description_);
        files_ = new std::vector<GeneratedFile>(GenerateFiles(*description_));
        const WriteReport report = WriteFiles(*files_, folder_->Path());
        ASSERT_TRUE(report.errors.empty());
    }
    static void TearDownTestSuite()
    {
        delete files_;
        delete description_;
        delete folder_;
    }

    // Reads the written file, not the surface in files_, so a fault in the BMP writer shows too.
    // The optional has to be tested before its pixels are used.
    static std::optional<vela::ui::DibImage> Bitmap(const std::string& folder, const std::string& name)
    {
        return ReadBitmap(folder_->Path(), folder + "/" + name);
    }

    // A missing file, section or key gives an empty string, because the default passed is empty.
    // The buffer takes 63 characters and the closing zero; a longer value comes back cut.
    static std::wstring Ini(const std::string& file, const char* section, const std::string& key)
    {
        const std::wstring path = Utf8ToWide(folder_->Path() + "/Interface/" + file);
        wchar_t buffer[64] = {};
        GetPrivateProfileStringW(Utf8ToWide(section).c_str(), Utf8ToWide(key).c_str(), L"", buffer, 64, path.c_str());
        return buffer;
    }

    // Parses the text that RectText writes, such as 10,20,110,44 for a box 100 wide and 24 high.
    // With fewer than four numbers the result is a default Box, not the half-read one.
    static Box IniRect(const std::string& file, const char* section, const std::string& name)
    {
        Box b;
        const std::string text = WideToUtf8(Ini(file, section, name + "_Position"));
        if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &b.left, &b.top, &b.right, &b.bottom) != 4)
            return {};
        return b;
    }

    static TempFolder* folder_;
    static Description* description_;
    // The files the folder was written from; the contact sheet is made of them.
    static std::vector<GeneratedFile>* files_;
};

TempFolder* GeneratedSkin::folder_ = nullptr;
Description* GeneratedSkin::description_ = nullptr;
std::vector<GeneratedFile>* GeneratedSkin::files_ = nullptr;

bool IsKey(const vela::ui::Surface& s, int x, int y)
{
    return FromPixel(s.At(x, y)) == kKeyColor;
}

// Makes the same cut as GenerateFiles, so that a test sees just one control's part of a bitmap.
// The rectangle should lie inside the surface; the table test checks that first.
vela::ui::Surface Cut(const vela::ui::Surface& s, const Box& b)
{
    vela::ui::Surface out(b.Width(), b.Height());
    out.CopyFrom(s, RECT{b.left, b.top, b.right, b.bottom}, 0, 0);
    return out;
}

// Walks the folder itself rather than a list of names, so a bitmap that no contract mentions is
// checked as well.
TEST_F(GeneratedSkin, EveryBitmapIsA24BitFileThatDecodes)
{
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_->Path())) {
        if (entry.path().extension() != ".bmp")
            continue;
        const auto image = vela::ui::ReadBmpFile(entry.path().string());
        ASSERT_TRUE(image) << entry.path();
        EXPECT_EQ(image->bitsPerPixel, 24) << entry.path();
        ++count;
    }
    // Without this the test would pass on an empty folder.
    EXPECT_GT(count, 0);
}

TEST_F(GeneratedSkin, FramePiecesHaveTheSizesThePaintHandlerCopies)
{
    for (const contract::SizedBitmap& piece : contract::FramePieces()) {
        const auto image = Bitmap(piece.folder, piece.name);
        ASSERT_TRUE(image) << piece.name;
        EXPECT_EQ(image->pixels.Width(), piece.width) << piece.name;
        EXPECT_EQ(image->pixels.Height(), piece.height) << piece.name;
    }
}

// Stretching the 1-pixel strips over a larger screen must not show a seam: each strip repeats
// the edge of the piece it extends.
TEST_F(GeneratedSkin, FrameStripsContinueThePiecesTheyStretch)
{
    const auto leftUp = Bitmap("bmp", "manage_left_up.bmp");
    const auto leftDown = Bitmap("bmp", "manage_left_down.bmp");
    const auto rightUp = Bitmap("bmp", "manage_right_up.bmp");
    const auto midUp = Bitmap("bmp", "manage_mid_up.bmp");
    const auto midDown = Bitmap("bmp", "manage_mid_down.bmp");
    const auto midLeft = Bitmap("bmp", "manage_mid_left.bmp");
    const auto midRight = Bitmap("bmp", "manage_mid_right.bmp");
    ASSERT_TRUE(leftUp && leftDown && rightUp && midUp && midDown && midLeft && midRight);
    // Column 758 is the last of the 759 columns of the left pieces, so the strip has to equal the
    // column it is stretched from, row by row: 650 rows above and 117 below.
    for (int y = 0; y < 650; ++y)
        ASSERT_EQ(midUp->pixels.At(0, y), leftUp->pixels.At(758, y)) << "row " << y;
    for (int y = 0; y < 117; ++y)
        ASSERT_EQ(midDown->pixels.At(0, y), leftDown->pixels.At(758, y)) << "row " << y;
    // The side strips are one row high and repeat row 649, the last of the upper pieces: 759
    // columns on the left, 264 on the right.
    for (int x = 0; x < 759; ++x)
        ASSERT_EQ(midLeft->pixels.At(x, 0), leftUp->pixels.At(x, 649)) << "column " << x;
    for (int x = 0; x < 264; ++x)
        ASSERT_EQ(midRight->pixels.At(x, 0), rightUp->pixels.At(x, 649)) << "column " << x;
}

struct TableCase {
    const char* window;
    std::vector<contract::TableButton> buttons;
};

// Every image a compiled-in table names exists and holds its source rectangle, and the four
// states of a button differ where the table gives four different bitmaps.
TEST_F(GeneratedSkin, TableButtonsFindTheirFourImages)
{
    const TableCase cases[] = {{"main dialog", contract::ManageButtons()},
                               {"device tree", contract::DeviceTreeButtons()},
                               {"quit dialog", contract::QuitButtons()},
                               {"running-tasks panel", contract::MonitorButtons()},
                               {"PTZ panel", contract::PtzButtons()},
                               {"configuration menu", contract::ConfigMenuButtons()},
                               {"device status panel", contract::DeviceStatusButtons()}};
    for (const TableCase& c : cases) {
        for (const contract::TableButton& b : c.buttons) {
            // Filled in the order of b.images, so that cuts[i] and b.images[i] are the same state
            // in the comparison below.
            std::vector<vela::ui::Surface> cuts;
            for (const std::string& name : b.images) {
                const auto image = Bitmap("bmp", name);
                ASSERT_TRUE(image) << c.window << " " << b.id << " " << name;
                // Has to hold before Cut reads the source. The extra parentheses are needed
                // because the macro would split its argument at the commas inside the braces.
                ASSERT_TRUE((Box{0, 0, image->pixels.Width(), image->pixels.Height()}.Contains(b.source)))
                    << c.window << " " << b.id << " " << name;
                cuts.push_back(Cut(image->pixels, b.source));
            }
            for (int i = 0; i < 4; ++i)
                for (int j = i + 1; j < 4; ++j) {
                    // Two states that name the same bitmap are cut from the same pixels and must
                    // be equal, so only pairs with different names are compared. Four images make
                    // six pairs.
                    if (b.images[i] != b.images[j]) {
                        EXPECT_FALSE(cuts[i] == cuts[j])
                            << c.window << " button " << b.id << " states " << i << " and " << j << " look alike";
                    }
                }
        }
    }
}

// Both PTZ skins place every control inside the panel, above the lower area the compiled-in
// table fills, and name the slider's thumb images.
TEST_F(GeneratedSkin, PtzSkinsPlaceEveryControlAboveTheLowerArea)
{
    for (const contract::PtzSkin& skin : contract::PtzSkins()) {
        SCOPED_TRACE(skin.file);
        // Contains against this box checks both that a control is inside the panel's width and
        // that it ends by row 360.
        const Box upper{0, 0, skin.width, 360};
        for (const auto& [section, name] : contract::PtzControls()) {
            SCOPED_TRACE(name);
            EXPECT_EQ(Ini(skin.file, section, std::string(name) + "_IsVisible"), L"1");
            EXPECT_TRUE(upper.Contains(IniRect(skin.file, section, name)));
        }
        // The slider's keys say Normal where the window backgrounds in MainSettings say Up, so the
        // two lists are not interchangeable.
        for (const char* key : {"BackImage_Normal", "BackImage_Over", "BackImage_Down", "BackImage_Disable"}) {
            const std::wstring thumb = Ini(skin.file, "Slider", key);
            ASSERT_FALSE(thumb.empty()) << key;
            // The conversion takes one char per wide character, which is right for plain ASCII
            // file names only.
            EXPECT_TRUE(Bitmap("bmp", std::string(thumb.begin(), thumb.end()))) << key;
        }
        // Compared as text, so the format written by IniText counts too: a space after the comma
        // would fail.
        EXPECT_EQ(Ini(skin.file, "MainSettings", "MainWindow_Size"),
                  std::to_wstring(skin.width) + L"," + std::to_wstring(skin.height));
    }
}

TEST_F(GeneratedSkin, QuitSkinPlacesEveryControlClearOfTheTableButtons)
{
    const Box window{0, 0, 320, 280};
    const Box tableButton = contract::QuitButtons().front().place;
    for (const contract::IniControl& control : contract::QuitControls()) {
        SCOPED_TRACE(std::string(control.section) + " " + control.name);
        EXPECT_EQ(Ini("quit_config.ini", control.section, std::string(control.name) + "_IsVisible"), L"1");
        const Box place = IniRect("quit_config.ini", control.section, control.name);
        // Needed beside Contains, since an unreadable position comes back as a default Box rather
        // than as an error.
        EXPECT_FALSE(place.Empty());
        EXPECT_TRUE(window.Contains(place));
        // Two boxes are apart when one lies wholly to one side of the other. Right and bottom are
        // not part of a box, so touching is allowed: a control ending at 100 is clear of a button
        // starting at 100.
        const bool apart = place.right <= tableButton.left || place.left >= tableButton.right ||
                           place.bottom <= tableButton.top || place.top >= tableButton.bottom;
        EXPECT_TRUE(apart);
    }
    EXPECT_EQ(Ini("quit_config.ini", "MainSettings", "MainWindow_Size"), L"320,280");
}

TEST_F(GeneratedSkin, LocalSearchSkinHoldsEveryControlOfThePage)
{
    const Box window{0, 0, 1010, 712};
    for (const contract::IniControl& control : contract::LocalSearchControls()) {
        SCOPED_TRACE(std::string(control.section) + " " + control.name);
        EXPECT_EQ(Ini("lfSearch_config.ini", control.section, std::string(control.name) + "_IsVisible"), L"1");
        const Box place = IniRect("lfSearch_config.ini", control.section, control.name);
        EXPECT_FALSE(place.Empty());
        EXPECT_TRUE(window.Contains(place));
    }
    // The slider's thumb must name four bitmaps that really exist in the folder, since the INI
    // text alone would not show a misspelt name.
    for (const char* key : {"BackImage_Normal", "BackImage_Over", "BackImage_Down", "BackImage_Disable"}) {
        const std::wstring thumb = Ini("lfSearch_config.ini", "Slider", key);
        ASSERT_FALSE(thumb.empty()) << key;
        EXPECT_TRUE(Bitmap("bmp", std::string(thumb.begin(), thumb.end()))) << key;
    }
    EXPECT_EQ(Ini("lfSearch_config.ini", "MainSettings", "MainWindow_Size"), L"1010,712");
}

TEST_F(GeneratedSkin, TreePanelPiecesHoldWhatThePanelDraws)
{
    std::vector<contract::SizedBitmap> pieces = contract::DeviceTreePieces();
    // Each list function is called twice for its begin and end, so it has to return a reference to
    // one lasting list; by value the two iterators would belong to different vectors.
    pieces.insert(pieces.end(), contract::MonitorPieces().begin(), contract::MonitorPieces().end());
    pieces.insert(pieces.end(), contract::ConfigMenuPieces().begin(), contract::ConfigMenuPieces().end());
    pieces.insert(pieces.end(), contract::DeviceStatusPieces().begin(), contract::DeviceStatusPieces().end());
    for (const contract::SizedBitmap& piece : pieces) {
        const auto image = Bitmap(piece.folder, piece.name);
        ASSERT_TRUE(image) << piece.name;
        // Unlike the frame pieces, which must match exactly, these may be larger than the part
        // that is drawn.
        EXPECT_GE(image->pixels.Width(), piece.width) << piece.name;
        EXPECT_GE(image->pixels.Height(), piece.height) << piece.name;
    }
}

// The panel's region is two rectangles plus the 10x10 corners of these bitmaps: a cut-out
// elsewhere would not be cut, and a corner without one would stay square.
TEST_F(GeneratedSkin, TreePanelCutOutsLieInTheCornersTheRegionReads)
{
    std::vector<contract::CornerUse> uses = contract::DeviceTreeCorners();
    uses.insert(uses.end(), contract::MonitorCorners().begin(), contract::MonitorCorners().end());
    uses.insert(uses.end(), contract::ConfigMenuCorners().begin(), contract::ConfigMenuCorners().end());
    for (const contract::CornerUse& use : uses) {
        const auto image = Bitmap("bmp", use.name);
        ASSERT_TRUE(image) << use.name;
        const vela::ui::Surface& s = image->pixels;
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x) {
                // Only key-coloured pixels are judged; a bitmap without any passes this loop,
                // which is why the rounded ones are tested again below.
                if (!IsKey(s, x, y))
                    continue;
                // For a top bitmap 200 wide, (195, 4) is allowed, while (50, 4) lies between the
                // corners and (195, 12) below them.
                const bool inCorner = (x < 10 || x >= s.Width() - 10) && (use.top ? y < 10 : y >= s.Height() - 10);
                ASSERT_TRUE(inCorner) << use.name << " key colour at " << x << "," << y;
            }
    }
    for (const char* rounded : {"DeviceTree_head.bmp", "DeviceTree_head1.bmp", "DeviceTree_bottom.bmp"}) {
        const auto image = Bitmap("bmp", rounded);
        ASSERT_TRUE(image);
        const vela::ui::Surface& s = image->pixels;
        // The outermost pixel is the first to go when a corner is rounded, so the bottom piece is
        // read in its last row and the heads in their first.
        const int y = std::string(rounded) == "DeviceTree_bottom.bmp" ? s.Height() - 1 : 0;
        EXPECT_TRUE(IsKey(s, 0, y) && IsKey(s, s.Width() - 1, y)) << rounded << " keeps square corners";
    }
}

TEST_F(GeneratedSkin, SplashHasAllFiveBitmapsAndAProgressBarOfOneHeight)
{
    // Stays -1 until the first progress bitmap sets the height that the others must share.
    int height = -1;
    for (const contract::SizedBitmap& b : contract::SplashBitmaps()) {
        const auto image = Bitmap(b.folder, b.name);
        ASSERT_TRUE(image) << b.name;
        if (std::string(b.name).rfind("Progress_", 0) == 0) {
            if (height < 0)
                height = image->pixels.Height();
            EXPECT_EQ(image->pixels.Height(), height) << b.name;
        }
    }
}

TEST_F(GeneratedSkin, LoginSkinFilesPlaceEveryControlOnTheirBackground)
{
    for (const char* file : contract::LoginIniFiles()) {
        // Keeps the four backgrounds by their INI word, because the controls are cut out of them
        // after this loop.
        std::map<std::string, vela::ui::Surface> backs;
        for (const char* key : {"Up", "Over", "Down", "Disable"}) {
            const std::string name = WideToUtf8(Ini(file, "MainSettings", std::string("BackImage_") + key));
            const auto image = Bitmap("bmp", name);
            ASSERT_TRUE(image) << file << " BackImage_" << key << "=" << name;
            backs[key] = image->pixels;
        }
        // The reference stays good while backs is read further down, since a std::map does not
        // move its elements.
        const vela::ui::Surface& up = backs["Up"];
        // A stream, not swscanf: where the window system's text header comes first, swscanf is its reader.
        int w = 0, h = 0;
        wchar_t comma = 0;
        std::wistringstream size(Ini(file, "MainSettings", "MainWindow_Size"));
        // The text 640,480 reads as 640, a comma and 480; any other separator fails here instead
        // of leaving a wrong size.
        ASSERT_TRUE(size >> w >> comma >> h && comma == L',') << file;
        EXPECT_EQ(w, up.Width()) << file;
        EXPECT_EQ(h, up.Height()) << file;
        EXPECT_GE(up.Width(), contract::kLoginWidth);
        EXPECT_GE(up.Height(), contract::kLoginExpandedHeight);
        for (const auto& [key, image] : backs)
            EXPECT_TRUE(image.Width() == up.Width() && image.Height() == up.Height()) << file << " " << key;

        const Box window{0, 0, contract::kLoginWidth, contract::kLoginExpandedHeight};
        for (const contract::IniControl& c : contract::LoginControls()) {
            EXPECT_EQ(Ini(file, c.section, std::string(c.name) + "_IsVisible"), L"1") << file << " " << c.name;
            const Box rect = IniRect(file, c.section, c.name);
            EXPECT_FALSE(rect.Empty()) << file << " " << c.section << "/" << c.name;
            EXPECT_TRUE(window.Contains(rect)) << file << " " << c.section << "/" << c.name;
            if (std::string(c.section) == "StaticText") {
                EXPECT_EQ(Ini(file, c.section, std::string(c.name) + "_TextColor"), L"179,179,179") << c.name;
            }
        }
        // These boxes come from the contract and not from the file, so this compares the
        // contract's own numbers with each other.
        for (const Box& edit : contract::LoginFixedEdits())
            EXPECT_TRUE(window.Contains(edit));

        // Buttons and combo boxes take four different images from the four backgrounds.
        for (const contract::IniControl& c : contract::LoginControls()) {
            const std::string section = c.section;
            if (section != "MainButtons" && section != "IPCombo")
                continue;
            const Box rect = IniRect(file, c.section, c.name);
            const vela::ui::Surface n = Cut(backs["Up"], rect), o = Cut(backs["Over"], rect),
                                    d = Cut(backs["Down"], rect), x = Cut(backs["Disable"], rect);
            EXPECT_FALSE(n == o || n == d || n == x || o == d || o == x || d == x) << file << " " << c.name;
        }
    }
}

// A button of the short row may end exactly at kLoginHeight, because bottom is not part of the
// box.
TEST_F(GeneratedSkin, LoginButtonsOfTheShortDialogLieAboveItsBottom)
{
    const char* shortRow[] = {"Ok", "Cancel", "SavePassword", "AutoLogin", "High"};
    for (const char* name : shortRow)
        EXPECT_LE(IniRect("Login_config_E.ini", "MainButtons", name).bottom, contract::kLoginHeight) << name;
    // The monitor buttons belong to the expanded part, so they must start at or below that height
    // and not be half visible in the short dialog.
    for (const char* name : {"Monitor1", "Monitor2", "Monitor3"}) {
        const Box r = IniRect("Login_config_E.ini", "MainButtons", name);
        EXPECT_GE(r.top, contract::kLoginHeight) << name;
    }
}

// The key colour appears exactly where a canvas describes a rounded corner: outside the
// quarter circle of the window radius, and nowhere else.
TEST_F(GeneratedSkin, KeyColourAppearsExactlyInTheDescribedCorners)
{
    // Works out the cut-outs a second time from the description alone, without calling IsCutAway,
    // so that a mistake there shows up as a difference.
    for (const Canvas& canvas : description_->canvases) {
        for (const Output& out : canvas.outputs) {
            const auto image = Bitmap(out.folder, out.file);
            ASSERT_TRUE(image) << out.file;
            const vela::ui::Surface& s = image->pixels;
            const int r = canvas.cornerRadius;
            for (int y = 0; y < s.Height(); ++y)
                for (int x = 0; x < s.Width(); ++x) {
                    // The corners belong to the whole canvas, so a pixel of a piece is first moved
                    // back by the place it was cut from: pixel (3, 0) of a piece cut at (100, 40)
                    // is canvas pixel (103, 40).
                    const int cx = x + out.rect.left, cy = y + out.rect.top;
                    bool expected = false;
                    const struct {
                        unsigned bit;
                        double ox, oy;
                        bool in;
                    } corners[] = {
                        {kTopLeft, double(r), double(r), cx < r && cy < r},
                        {kTopRight, double(canvas.width - r), double(r), cx >= canvas.width - r && cy < r},
                        {kBottomLeft, double(r), double(canvas.height - r), cx < r && cy >= canvas.height - r},
                        {kBottomRight, double(canvas.width - r), double(canvas.height - r),
                         cx >= canvas.width - r && cy >= canvas.height - r},
                    };
                    // Measured from the pixel's middle. With radius 8, pixel (0, 0) is about 10.6
                    // from (8, 8) and cut, while (2, 2) is about 7.8 away and stays. The result is
                    // assigned, not combined, which holds as long as the corner squares do not
                    // overlap.
                    for (const auto& c : corners)
                        if ((canvas.corners & c.bit) && c.in)
                            expected = std::hypot(cx + 0.5 - c.ox, cy + 0.5 - c.oy) > r;
                    // Works both ways: a picture that happened to use the key colour inside the
                    // window would fail as well as a missing cut.
                    ASSERT_EQ(IsKey(s, x, y), expected) << out.file << " at " << x << "," << y;
                }
        }
    }
}

TEST_F(GeneratedSkin, ContactSheetIsAPictureOfEveryBitmap)
{
    const std::string path = folder_->Path() + "/sheet.png";
    std::string error;
    ASSERT_TRUE(WriteContactSheet(*files_, path, error)) << error;
    vela::ui::Surface sheet;
    ASSERT_TRUE(vela::ui::ReadPng(path, sheet));
    // The main dialog preview starts with the frame's top-left piece at (16, 28).
    const auto leftUp = Bitmap("bmp", "manage_left_up.bmp");
    ASSERT_TRUE(leftUp);
    // Sets the top byte on both sides, so only the colour is compared and not what each file
    // reader leaves in that byte.
    EXPECT_EQ(sheet.At(16 + 5, 28 + 20) | 0xFF000000u, leftUp->pixels.At(5, 20) | 0xFF000000u);
    EXPECT_GT(sheet.Height(), 1000);
}

// The slice window reads every control from its file; NormalWnd is the one place of all twenty
// slice windows, which the window then moves into its slots. Nothing of the skin may sit on the
// places the window keeps for itself (slots, time picker, volume bar) but the first slice window.
TEST_F(GeneratedSkin, SliceAnalyseSkinPlacesEveryControlClearOfTheWindowsOwnPlaces)
{
    const Box window{0, 0, contract::kSliceAnalyseWidth, contract::kSliceAnalyseHeight};
    const char* ini = contract::kSliceAnalyseIni;
    for (const contract::IniControl& control : contract::SliceAnalyseControls()) {
        SCOPED_TRACE(std::string(control.section) + " " + control.name);
        EXPECT_EQ(Ini(ini, control.section, std::string(control.name) + "_IsVisible"), L"1");
        const Box place = IniRect(ini, control.section, control.name);
        EXPECT_FALSE(place.Empty());
        EXPECT_TRUE(window.Contains(place));
        // NormalWnd must start exactly at the third fixed place. It overlaps that place on
        // purpose, so it skips the check below.
        if (std::string(control.name) == "NormalWnd") {
            EXPECT_EQ(place.left, contract::SliceAnalyseFixedPlaces()[2].left);
            EXPECT_EQ(place.top, contract::SliceAnalyseFixedPlaces()[2].top);
            continue;
        }
        for (const Box& fixed : contract::SliceAnalyseFixedPlaces()) {
            const bool apart = place.right <= fixed.left || place.left >= fixed.right || place.bottom <= fixed.top ||
                               place.top >= fixed.bottom;
            EXPECT_TRUE(apart) << fixed.left << "," << fixed.top;
        }
    }
    for (const char* key : {"BackImage_Normal", "BackImage_Over", "BackImage_Down", "BackImage_Disable"}) {
        const std::wstring thumb = Ini(ini, "Slider", key);
        ASSERT_FALSE(thumb.empty()) << key;
        EXPECT_TRUE(Bitmap("bmp", std::string(thumb.begin(), thumb.end()))) << key;
    }
    EXPECT_EQ(Ini(ini, "MainSettings", "MainWindow_Size"), L"1010,712");
}

// A command's picture tells that command: the buttons that run one command show one picture, in
// every window that offers it, and no button of anything else shows it. The floating tool bar on a
// pane once showed a lamp for record, a star for colour, a reload arrow for talk and a magnifier
// for face detection, each the picture of another button elsewhere.
TEST_F(GeneratedSkin, EachPaneCommandHasAPictureOfItsOwnWhereverItIsOffered)
{
    struct Offer {
        const char* canvas;
        const char* control;
    };
    // The first place listed for a command is the reference; the others are compared with it. A
    // new button that shows one of these pictures has to be added here, or the check over all
    // controls fails.
    const std::map<std::string, std::vector<Offer>> commands = {
        {"record", {{"paneToolBar", "Record"}, {"playbackStrip", "Record"}}},
        {"snapshot",
         {{"paneToolBar", "Pic"},
          {"playbackStrip", "Snap"},
          {"localSearch", "Snapshot"},
          {"sliceAnalyse", "Snapshot"}}},
        {"colour", {{"paneToolBar", "Color"}}},
        {"talk", {{"paneToolBar", "Talk"}, {"alarmVideo", "Talk"}, {"devTalkState", "Face"}}},
        {"playback", {{"paneToolBar", "Pb"}}},
        {"face", {{"paneToolBar", "Face"}}},
    };
    // The return type is spelled out because return {} gives the compiler nothing to deduce from.
    auto glyphOf = [&](const Offer& offer) -> std::string {
        for (const Canvas& canvas : description_->canvases)
            if (canvas.name == offer.canvas)
                for (const Control& control : canvas.controls)
                    if (control.name == offer.control)
                        return control.glyph;
        // ADD_FAILURE and not ASSERT, which can only be used where the function returns void. The
        // empty string that follows then fails the caller's check as well.
        ADD_FAILURE() << "no " << offer.canvas << " " << offer.control;
        return {};
    };
    std::map<std::string, std::string> commandOfGlyph;
    for (const auto& [command, offers] : commands) {
        const std::string glyph = glyphOf(offers.front());
        ASSERT_FALSE(glyph.empty()) << command;
        // emplace refuses a picture that is already entered, so second is false when two commands
        // share one, and the lookup in the message still names the first owner.
        EXPECT_TRUE(commandOfGlyph.emplace(glyph, command).second)
            << command << " shows the picture of " << commandOfGlyph[glyph];
        for (const Offer& offer : offers)
            EXPECT_EQ(glyphOf(offer), glyph) << command << " on " << offer.canvas << " " << offer.control;
    }
    for (const Canvas& canvas : description_->canvases)
        for (const Control& control : canvas.controls) {
            // Controls without a picture drop out here too, as no empty name was ever entered.
            const auto shown = commandOfGlyph.find(control.glyph);
            if (shown == commandOfGlyph.end())
                continue;
            const std::vector<Offer>& offers = commands.at(shown->second);
            const bool offered = std::any_of(offers.begin(), offers.end(), [&](const Offer& o) {
                return canvas.name == o.canvas && control.name == o.control;
            });
            EXPECT_TRUE(offered) << canvas.name << " " << control.name << " shows the picture of " << shown->second;
        }

    // Drawn, the six buttons of the pane's tool bar differ from each other and from an empty button.
    const auto bar = Bitmap("bmp", "ToolBar_normal.bmp");
    ASSERT_TRUE(bar);
    std::vector<vela::ui::Surface> faces;
    for (const char* name : {"Record", "Pic", "Color", "Talk", "Pb", "Face"})
        faces.push_back(Cut(bar->pixels, IniRect("ToolBar_config.ini", "MainButtons", name)));
    // Runs over the size of a, so both surfaces must be equally large.
    auto same = [](const vela::ui::Surface& a, const vela::ui::Surface& b) {
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if (a.At(x, y) != b.At(x, y))
                    return false;
        return true;
    };
    for (std::size_t i = 0; i < faces.size(); ++i) {
        ASSERT_EQ(faces[i].Width(), 20);
        // Counts the pixels of the inner 12 by 12 square that differ from the one at (10, 1),
        // which lies above that square. More than 20 of the 144 must do so, which an evenly
        // coloured button cannot reach.
        int marked = 0;
        for (int y = 4; y < 16; ++y)
            for (int x = 4; x < 16; ++x)
                marked += faces[i].At(x, y) != faces[i].At(10, 1);
        EXPECT_GT(marked, 20) << "button " << i << " shows a picture";
        for (std::size_t j = i + 1; j < faces.size(); ++j)
            EXPECT_FALSE(same(faces[i], faces[j])) << "buttons " << i << " and " << j;
    }
}

// A picture lies whole on its button or place: none is cut by the edge of what it stands on.
TEST_F(GeneratedSkin, EveryPictureLiesWithinItsButton)
{
    // Neither of the two colours given to DrawGlyph below, so a painted pixel can be told from the
    // ground.
    const Color ground{1, 2, 3};
    for (const Canvas& canvas : description_->canvases) {
        struct Picture {
            std::string name;
            std::string glyph;
            Box box;
        };
        std::vector<Picture> pictures;
        for (const Control& control : canvas.controls)
            if (!control.glyph.empty())
                pictures.push_back({control.name, control.glyph, control.rect});
        for (const Decor& decor : canvas.decor)
            if (decor.type == "glyph")
                pictures.push_back({"decor", decor.glyph, decor.rect});
        for (const auto& [name, glyph, box] : pictures) {
            // Drawn alone, with a margin round its box as wide as the box itself.
            const int mx = box.Width(), my = box.Height();
            // Three times the box each way: a 20 by 20 box gets a 60 by 60 surface and sits at
            // (20, 20) to (40, 40), so a stroke that leaves it lands on the margin and is counted
            // rather than lost at the surface's edge.
            vela::ui::Surface surface(box.Width() + 2 * mx, box.Height() + 2 * my);
            Painter painter(surface);
            painter.Fill(Box{0, 0, surface.Width(), surface.Height()}, ground);
            DrawGlyph(painter, glyph, Box{mx, my, mx + box.Width(), my + box.Height()}, Color{255, 255, 255},
                      Color{128, 128, 128});
            int outside = 0;
            for (int y = 0; y < surface.Height(); ++y)
                for (int x = 0; x < surface.Width(); ++x)
                    if ((x < mx || x >= mx + box.Width() || y < my || y >= my + box.Height()) &&
                        FromPixel(surface.At(x, y)) != ground)
                        ++outside;
            EXPECT_EQ(outside, 0) << canvas.name << " " << name << " (" << glyph << "): pixels beyond its "
                                  << box.Width() << " x " << box.Height() << " box";
        }
    }
}

} // namespace
} // namespace skingen::test
