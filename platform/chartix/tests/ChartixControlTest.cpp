/*
 * Runs a ChartixControl inside a host window against a map document and bitmaps written to a
 * temporary folder, and checks return values, drawn pixels and events. EventLog is the control's
 * sink and turns what it hears into short texts that the tests compare. The fixture opens the same
 * document and shows its first map before each test. Input goes through the automation session,
 * and time is virtual, so flashes move on only when RunClock advances the clock.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChartixControl.h"
#include "automation/Automation.h"
#include "win/Handles.h"
#include "win/Time.h"

namespace {

using chartix::ChartixControl;

// Keeps events as texts in the order they arrive, so a test can compare whole sequences. tipAnswer
// and kindAnswer are the replies it gives to the control's questions and must be set before the
// question comes.
struct EventLog final : chartix::IChartixEvents {
    std::vector<std::string> seen;
    std::string tipAnswer;
    long kindAnswer = 0;
    int recordMapId = -1;
    std::string recordImage;

    void CameraSelected(long id, const std::string& device) override
    {
        Add("camera " + std::to_string(id) + " " + device);
    }
    void SubMapSelected(long id, long flag) override
    {
        Add("submap " + std::to_string(id) + " " + std::to_string(flag));
    }
    void CameraDblClicked(long id, const std::string& device) override
    {
        Add("dbl " + std::to_string(id) + " " + device);
    }
    void PictureNeeded(long id, const std::string& root, const std::string& picture) override
    {
        Add("picture " + std::to_string(id) + " " + root + picture);
    }
    void MapSelected(short id, short) override { Add("map " + std::to_string(id)); }
    void KeyDown(short* key, short) override { Add("key " + std::to_string(*key)); }
    void AlarmDeviceSelected(const std::string& id, short type, unsigned long) override
    {
        Add("alarm " + id + " " + std::to_string(type));
    }
    void CameraRightClicked(const std::string& device, long, long id) override
    {
        Add("right " + device + " " + std::to_string(id));
    }
    void ObjectTipNeeded(const std::string& key, long type, long, char* buffer) override
    {
        Add("tip " + key + " " + std::to_string(type));
        // snprintf cuts a long answer to the buffer and still ends it with a zero.
        std::snprintf(buffer, chartix::kTipBufferSize, "%s", tipAnswer.c_str());
    }
    void FlashEnded(long, long id) override { Add("flashended " + std::to_string(id)); }
    void MapPictureNeeded(long handle, long mode) override
    {
        Add("mappicture " + std::to_string(mode));
        // The record is readable through the handle table while the event runs.
        const auto* bytes = static_cast<const char*>(Handle32ToPtr(static_cast<std::uint32_t>(handle)));
        // A failed ASSERT returns from this function, so the reads below are not reached with a
        // null record.
        ASSERT_NE(bytes, nullptr);
        // The map id lies at byte 4 of the record and the image name, ended by a zero, at byte
        // 136. Both offsets must follow the control's record layout.
        std::memcpy(&recordMapId, bytes + 4, sizeof recordMapId);
        recordImage = bytes + 136;
    }
    void FullScreenRequested() override { Add("fullscreen"); }
    // Answers without logging, so these queries do not show up in the compared sequences.
    void DeviceKindQuery(const std::string&, long* kind) override { *kind = kindAnswer; }
    void Add(const std::string& text) { seen.push_back(text); }
};

// A 24-bit bottom-up BMP of one colour.
std::string Bmp(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // BMP rows are padded to a multiple of four bytes: a width of 3 needs 9 bytes and takes 12, a
    // width of 64 needs 192 and takes just that.
    const int stride = (width * 3 + 3) & ~3;
    // The pixels start after a file header of 14 bytes and an info header of 40. A picture of
    // 400x300 comes to 54 + 1200 * 300 = 360054 bytes.
    const std::uint32_t size = 54 + static_cast<std::uint32_t>(stride * height);
    std::string out(size, '\0');
    // BMP fields are little-endian and memcpy writes in the machine's own order, so this relies on
    // a little-endian machine.
    auto put32 = [&out](int at, std::uint32_t v) { std::memcpy(&out[at], &v, 4); };
    auto put16 = [&out](int at, std::uint16_t v) { std::memcpy(&out[at], &v, 2); };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The row order does not matter with a single colour, but the byte order does: BMP
            // stores blue first.
            const int at = 54 + y * stride + x * 3;
            out[at] = static_cast<char>(b);
            out[at + 1] = static_cast<char>(g);
            out[at + 2] = static_cast<char>(r);
        }
    return out;
}

// Map 2 is nested in map 1, and its picture is not written by SetUp, so tests can play the missing
// file. The image name of map 3 leads out of the folder. The cameras and the alarm device have
// positions far from the corners, which leaves points such as (5,5) and (20,20) free for checks of
// the bare picture.
constexpr char kDocument[] = R"(<?xml version="1.0" ?>
<Maps imgRoot="maps/" url1="http://a/" url2="http://b/">
  <Map id="1" name="Campus" title="Campus" image="campus.bmp" linkPos="0,0">
    <Camera id="100100" type="1" direction="0" deviceid="1001" pos="100,100" num="1" title="Gate" deviceclass="" />
    <Camera id="100101" type="2" direction="90" deviceid="1001" pos="200,100" num="2" title="Yard" deviceclass="" />
    <AlarmDev id="A1" type="1" num="1" pos="100,200" deviceid="1001" title="Door" />
    <Map id="2" name="Hall" title="Hall" image="hall.bmp" linkPos="300,200">
      <Camera id="100300" type="1" direction="0" deviceid="1003" pos="50,50" num="1" title="Hall cam" deviceclass="" />
    </Map>
  </Map>
  <Map id="3" name="Bad" title="Bad" image="../outside.bmp" linkPos="0,0" />
</Maps>
)";

class ChartixControlTest : public ::testing::Test {
protected:
    // The clock turns virtual before the control is made, so no timer starts on real time. Folder
    // and sink are set before the document is opened.
    void SetUp() override
    {
        PlatformClock::SetVirtual(1700000000000LL, 1000);
        // The process id and the test name keep parallel runs apart; clearing the folder first
        // removes what an aborted run may have left.
        folder =
            std::filesystem::temp_directory_path() / ("chartix-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Write("map.xml", kDocument);
        Write("campus.bmp", Bmp(400, 300, 200, 210, 190));
        host = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                               nullptr);
        ASSERT_NE(host, nullptr);
        control = ChartixControl::Create(host, RECT{0, 0, 400, 300}, 32683);
        ASSERT_NE(control, nullptr);
        control->SetEventSink(&events);
        control->SetFolder(Folder());
        ASSERT_EQ(control->OpenMap(Folder() + L"/map.xml"), 0);
        // The two calls report success differently: OpenMap gives 0, ShowMap gives 1.
        ASSERT_EQ(control->ShowMap(1, 0), 1);
        ui.Pump();
    }
    void TearDown() override
    {
        // The control goes before the host window that is its parent, and before the event log it
        // reports to, since events is declared later and would otherwise be destroyed first.
        control.reset();
        DestroyWindow(host);
        std::filesystem::remove_all(folder);
        PlatformClock::SetReal();
    }

    std::wstring Folder() const { return folder.wstring(); }
    void Write(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before the control looks for the file.
        std::ofstream(folder / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    POINT Screen(int x, int y) const
    {
        POINT p{x, y};
        ClientToScreen(control->Window(), &p);
        return p;
    }
    // Draws the control into a bitmap of its own instead of reading the screen, so other windows
    // cannot cover the pixel. The bitmap is made from the screen's context, because a fresh memory
    // context would give a monochrome one. It is selected out again before it is deleted, as GDI
    // requires.
    COLORREF Pixel(int x, int y)
    {
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 300);
        HGDIOBJ old = SelectObject(memory, bitmap);
        control->Draw(memory, RECT{0, 0, 400, 300});
        const COLORREF pixel = GetPixel(memory, x, y);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        return pixel;
    }
    // Advances in steps of 10 ms and handles messages after each, so timers take effect in turn.
    // The time is rounded up: 25 ms runs three steps.
    void RunClock(ULONGLONG ms)
    {
        for (ULONGLONG done = 0; done < ms; done += 10) {
            PlatformClock::RunFor(10, 10);
            ui.Pump();
        }
    }

    vela::automation::Session ui;
    std::filesystem::path folder;
    HWND host = nullptr;
    std::unique_ptr<ChartixControl> control;
    EventLog events;
};

TEST_F(ChartixControlTest, OpenMapRefusesMissingMalformedDeepAndOversizedDocuments)
{
    // Forty nested maps, well past the kMaxDepth of 16.
    std::string deep = "<Maps imgRoot=\"\" url1=\"\" url2=\"\">";
    for (int i = 0; i < 40; ++i)
        deep += "<Map id=\"" + std::to_string(i) + "\" image=\"a.bmp\">";
    for (int i = 0; i < 40; ++i)
        deep += "</Map>";
    deep += "</Maps>";
    // The "huge" text is one byte over the limit, so it is refused for its size alone.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"broken", "<Maps><Map id=\"1\" </Maps>"},
        {"noroot", "<Other />"},
        {"deep", deep},
        {"huge", std::string(chartix::MapDocument::kMaxFileBytes + 1, ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(std::string(c.name) + ".xml", c.text);
        // The names are plain ASCII, so widening them character by character is enough.
        EXPECT_LT(control->OpenMap(Folder() + L"/" + std::wstring(c.name, c.name + std::strlen(c.name)) + L".xml"), 0);
        // SetUp had map 1 on display, so this also proves that a refused document does not leave
        // the former one open.
        EXPECT_EQ(control->CurrentMap(), -1);
        EXPECT_EQ(control->ShowMap(1, 0), 0);
    }
    EXPECT_LT(control->OpenMap(Folder() + L"/absent.xml"), 0);
}

TEST_F(ChartixControlTest, ShowMapDrawsThePictureOrAsksForItOrShowsTheFailure)
{
    EXPECT_EQ(control->CurrentPictureState(), ChartixControl::PictureState::Shown);
    // Nothing is placed near this point, so it shows the colour of the picture itself.
    EXPECT_EQ(Pixel(20, 20), RGB(200, 210, 190));

    // The hall's picture is missing: the control asks with the map record and waits.
    events.seen.clear();
    EXPECT_EQ(control->ShowMap(2, 0), 1);
    EXPECT_EQ(control->CurrentPictureState(), ChartixControl::PictureState::Waiting);
    // Exact comparison: showing the map raises this one request and nothing else.
    ASSERT_EQ(events.seen, std::vector<std::string>{"mappicture 4"});
    EXPECT_EQ(events.recordMapId, 2);
    EXPECT_EQ(events.recordImage, "hall.bmp");
    // The handle of the record is released by the time ShowMap returns.
    EXPECT_EQ(LiveHandle32Count(), 0u);

    // Once the picture is there, showing the map again draws it.
    Write("hall.bmp", Bmp(64, 64, 10, 20, 200));
    control->ShowMap(2, 0);
    // Centred in 400x300, the 64x64 picture covers x from 168 to 231 and y from 118 to 181. This
    // point is inside it, the two in the next line are outside and share the background.
    EXPECT_EQ(Pixel(200, 150), RGB(10, 20, 200));
    EXPECT_EQ(Pixel(20, 20), Pixel(390, 290));  // a small picture sits centred

    // A failed download, an undecodable file and a name leading out of the folder draw the failure.
    control->ShowMap(1, -1);
    // The picture of map 1 is in the folder, so it is shown in spite of the flag -1.
    EXPECT_EQ(control->CurrentPictureState(), ChartixControl::PictureState::Shown);
    control->OpenMap(Folder() + L"/map.xml");
    Write("hall.bmp", "not a picture");
    control->ShowMap(2, 0);
    EXPECT_EQ(control->CurrentPictureState(), ChartixControl::PictureState::Failed);
    events.seen.clear();
    control->ShowMap(3, 0);
    EXPECT_EQ(control->CurrentPictureState(), ChartixControl::PictureState::Failed);
    // The host is not asked for a picture whose name leads out of the folder.
    EXPECT_TRUE(events.seen.empty());

    // A picture whose header claims 8000x8000 over the bytes of 64x64 is refused as a damaged one
    // is: the map opens without it and says so.
    control->OpenMap(Folder() + L"/map.xml");
    std::string claim = Bmp(64, 64, 10, 20, 200);
    // Bytes 18 and 22 hold the width and height. 8000 is 0x1F40, so 0x40 goes first and 0x1F
    // second; the upper two bytes are zero already.
    for (const std::size_t at : {18u, 22u}) {
        claim[at] = static_cast<char>(8000 & 0xFF);
        claim[at + 1] = static_cast<char>(8000 >> 8);
    }
    Write("hall.bmp", claim);
    // The result tells that the map was opened, not that its picture could be drawn.
    EXPECT_EQ(control->ShowMap(2, 0), 1);
    EXPECT_EQ(control->CurrentMap(), 2);
    EXPECT_EQ(control->CurrentPictureState(), ChartixControl::PictureState::Failed);
}

TEST_F(ChartixControlTest, MouseActionsRaiseTheirEventsAtBothFullShowSettings)
{
    for (long fullShow : {0L, 1L}) {
        SCOPED_TRACE(fullShow);
        control->SetFullShow(fullShow);
        // The second round needs this, as the first one ends on map 2.
        control->ShowMap(1, 0);
        auto centre = [this](const RECT& r) { return Screen((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
        // The rectangles are asked for anew in each round, since the setting may change where
        // objects are drawn.
        const RECT camera = control->ObjectRect(L"100100", false);
        const RECT alarm = control->ObjectRect(L"A1", true);
        ASSERT_GT(camera.right, camera.left);
        events.seen.clear();
        ui.Click(centre(camera));
        ui.RightClick(centre(camera));
        ui.Click(centre(alarm));
        // This click hits no object and must add nothing: four clicks, three entries expected
        // below.
        ui.Click(Screen(5, 5));
        ui.Pump();
        // Tip requests come from the pointer moving over objects and would upset the exact
        // comparison.
        std::erase_if(events.seen, [](const std::string& e) { return e.rfind("tip ", 0) == 0; });
        EXPECT_EQ(events.seen, (std::vector<std::string>{"camera 100100 1001", "right 1001 100100", "alarm A1 1"}));

        events.seen.clear();
        ui.DoubleClick(centre(camera));
        ui.Pump();
        // Only the presence of the entry is checked, so other events may come along with the
        // double click.
        EXPECT_NE(std::find(events.seen.begin(), events.seen.end(), "dbl 100100 1001"), events.seen.end());
        events.seen.clear();
        ui.DoubleClick(Screen(5, 5));
        ui.Pump();
        EXPECT_NE(std::find(events.seen.begin(), events.seen.end(), "fullscreen"), events.seen.end());

        // A disabled camera is inert.
        control->EnableCamera(L"100100", 0);
        events.seen.clear();
        ui.Click(centre(camera));
        ui.Pump();
        EXPECT_TRUE(events.seen.empty());
        // Enabled again so that the next round finds the camera working.
        control->EnableCamera(L"100100", 1);

        // The link opens the floor plan.
        events.seen.clear();
        ui.Click(centre(control->LinkRect(2)));
        ui.Pump();
        EXPECT_EQ(control->CurrentMap(), 2);
        // Only the first and last entries are fixed. The hall's picture is not in the folder, so a
        // request for it may stand between them.
        ASSERT_GE(events.seen.size(), 2u);
        EXPECT_EQ(events.seen.front(), "submap 2 1");
        EXPECT_EQ(events.seen.back(), "map 2");
    }
}

TEST_F(ChartixControlTest, HoverAsksForTheTipAndShowsTheAnswer)
{
    // Set before the pointer moves, because the log answers while the event is running.
    events.tipAnswer = "Device Name:Lobby DVR\r\n";
    const RECT camera = control->ObjectRect(L"100101", false);
    ui.MoveTo(Screen((camera.left + camera.right) / 2, (camera.top + camera.bottom) / 2));
    ui.Pump();
    ASSERT_FALSE(events.seen.empty());
    EXPECT_EQ(events.seen.back(), "tip 100101 5");
    EXPECT_EQ(control->TipText(), "Device Name:Lobby DVR\r\n");
}

TEST_F(ChartixControlTest, FlashesBlinkOnTheClockUntilStoppedAndEndWithTheDocument)
{
    // An unknown object gives 0, which is why real handles have to be above it.
    EXPECT_EQ(control->StartFlash(1, L"no-such-camera", 3, 0), 0);
    const long camera = control->StartFlash(1, L"100100", 3, 0);
    const long alarm = control->StartFlash(6, L"A1", 3, 1);
    ASSERT_GT(camera, 0);
    ASSERT_GT(alarm, 0);
    EXPECT_NE(camera, alarm);
    // Taken before the clock moves; the stopped flash has to come back to this colour.
    const COLORREF before = Pixel(100, 100);
    std::set<COLORREF> seen;
    for (int tick = 0; tick < 4; ++tick) {
        RunClock(400);
        seen.insert(Pixel(100, 100));
    }
    // Four samples, 400 ms apart, must show exactly two looks. One would mean no blinking at all.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(control->StopFlash(camera, L"camera"), 1);
    // The first stop used up the handle, so the second finds nothing.
    EXPECT_EQ(control->StopFlash(camera, L"camera"), 0);
    RunClock(800);
    EXPECT_EQ(Pixel(100, 100), before);

    events.seen.clear();
    // An empty path counts as success and closes the document. The camera's flash was stopped
    // above, so only the alarm device's flash is left to end.
    EXPECT_EQ(control->OpenMap(L""), 0);
    EXPECT_EQ(events.seen, std::vector<std::string>{"flashended 0"});  // "A1" is no number
    EXPECT_EQ(control->FlashCount(), 0u);
}

TEST_F(ChartixControlTest, LocateSwitchesMapsAndStatesAndEnablingChangeTheLook)
{
    short x = 0;
    short y = 0;
    // This camera is on map 2 while map 1 is showing, so finding it has to switch maps.
    EXPECT_EQ(control->LocateObject(1, L"100300"), 1);
    EXPECT_EQ(control->CurrentMap(), 2);
    EXPECT_EQ(control->LocateObject(1, L"nothing"), 0);
    control->ShowMap(1, 0);
    ASSERT_EQ(control->GetObjectPos(L"100100", &x, &y, 0), 1);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
    // Map 1 is showing again, and the position of a camera on another map is not given.
    EXPECT_EQ(control->GetObjectPos(L"100300", &x, &y, 0), 0);

    // The same pixel at the camera's position is read for each look. State 0 must restore the
    // first colour, and the three looks must differ from one another.
    const COLORREF online = Pixel(100, 100);
    control->SetObjectState(1, L"100100", 2);
    const COLORREF offline = Pixel(100, 100);
    control->SetObjectState(1, L"100100", 0);
    EXPECT_EQ(Pixel(100, 100), online);
    control->EnableCamera(L"100100", 0);
    const COLORREF disabled = Pixel(100, 100);
    EXPECT_NE(online, offline);
    EXPECT_NE(online, disabled);
    EXPECT_NE(offline, disabled);
}

}  // namespace
