// The program's update on the simulated site: 410 starts or stops the download of the "[Update]"
// package, 411 reports each file fetched, 410 the outcome.
#include <gtest/gtest.h>

#include "SiteFixture.h"
#include "../../sim/SoftwareUpdate.h"

namespace {

// The cast is needed because the value is above the largest int; the event's value field holds it
// as a negative number.
constexpr int kNoUpdate = static_cast<int>(0x81000018u);

// Gives the whole Simulator.ini, so the [Site] lines of the fixture's default are repeated here.
// The four sizes add up to 600, 900, 1000 and 2000, which are the running totals the tests expect.
std::string Package(const char* result)
{
    return std::string("[Site]\nLively=0\nLoginDelay=100\nConnectDelay=200\n[Update]\n") +
           "File1=OVS200,600\nFile2=Language/English.ini,300\nFile3=Skin/bottom.bmp,100\nFile4=BootWarden,1000\n"
           "Seconds=4\nResult=" +
           result + "\n";
}

// A start of 1 begins the download and 0 stops it.
LogicCommand UpdateRequest(int start)
{
    LogicCommand request = SiteFixture::Command(410);
    request.value = start;
    return request;
}

// Logs returns a copy taken under the lock, so the library may go on logging while the loop
// searches.
bool AnyLogHas(SiteFixture& site, const std::string& text)
{
    for (const std::string& log : site.Logs())
        if (log.find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace

TEST(UpdateSite, TheThreeResultsOverVirtualTime)
{
    struct Case {
        const char* result;
        std::vector<std::string> files;  // the names 411 reports, in order
        std::vector<int> done;           // their running totals
        int status;
        int value;
    };
    // A failing download still reports its first two files before the error status, while "none"
    // reports no file at all. Only success sets the outcome's channel to 1.
    const Case cases[] = {
        {"success", {"OVS200", "Language/English.ini", "Skin/bottom.bmp", "BootWarden"}, {600, 900, 1000, 2000}, 0, 1},
        {"fail", {"OVS200", "Language/English.ini"}, {600, 900}, static_cast<int>(0x81000005u), 0},
        {"none", {}, {}, kNoUpdate, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        SiteFixture site(Package(c.result));
        LogicCommand start = UpdateRequest(1);
        // Read before the post, so the measured span covers the search as well as the download.
        const std::int64_t begun = PlatformClock::NowUnixMs();
        site.corvex->PostCommand(&start);
        ASSERT_TRUE(site.WaitFor(410));
        // The whole package takes its four seconds (and the half second to find it).
        if (c.value == 1) {
            // The expected span is about 4500 virtual milliseconds; the upper limit leaves room
            // for the steps in which the clock advances.
            EXPECT_GE(PlatformClock::NowUnixMs() - begun, 4000);
            EXPECT_LE(PlatformClock::NowUnixMs() - begun, 5000);
        }
        // Lets late events and logs arrive, so that a second 410 or an extra 411 would be noticed
        // below.
        site.Settle();
        std::vector<std::string> names;
        std::vector<int> done;
        for (const LogicCommand& event : site.Events()) {
            if (event.code != 411)
                continue;
            names.emplace_back(event.deviceId);
            done.push_back(event.value);
            // Each report carries the full 2000, also in the failing case, where only 900 bytes
            // are fetched.
            EXPECT_EQ(event.channel, 2000) << "the total of the whole package";
        }
        EXPECT_EQ(names, c.files);
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(site.Count(410), 1);
        EXPECT_EQ(site.Last(410).value, c.status);
        EXPECT_EQ(site.Last(410).channel, c.value);
        EXPECT_TRUE(AnyLogHas(site, "Op=AppUpdate_Notify"));
        EXPECT_EQ(AnyLogHas(site, "Op=AppUpdate_Progress"), !c.files.empty());
        // The update log belongs to every outcome but kNoUpdate, so the failing download must
        // write it too.
        EXPECT_EQ(AnyLogHas(site, "Op=AppUpdate_Update"), c.status != kNoUpdate);
    }
}

TEST(UpdateSite, AStopEndsTheDownloadAndANewStartBeginsFromTheFirstFile)
{
    SiteFixture site(Package("success"));
    LogicCommand start = UpdateRequest(1);
    site.corvex->PostCommand(&start);
    // Waits for the first file, so the stop falls in the middle of the download and not ahead of
    // it.
    ASSERT_TRUE(site.WaitFor(411));
    LogicCommand stop = UpdateRequest(0);
    site.corvex->PostCommand(&stop);
    ASSERT_TRUE(site.WaitFor(410));
    // Status 0 with channel 0 marks a stopped download: success has channel 1, and a failure has a
    // status other than 0.
    EXPECT_EQ(site.Last(410).value, 0);
    EXPECT_EQ(site.Last(410).channel, 0);
    // Nothing more comes of the stopped download.
    PlatformClock::RunFor(6000, 100);
    EXPECT_EQ(site.Count(411), 1);
    EXPECT_EQ(site.Count(410), 1);

    // Without this, WaitFor would be satisfied at once by the 410 of the stop, and the count of
    // 411 would include the earlier file.
    site.ClearEvents();
    site.corvex->PostCommand(&start);
    ASSERT_TRUE(site.WaitFor(410));
    EXPECT_EQ(site.Last(410).channel, 1);
    EXPECT_EQ(site.Count(411), 4);
    EXPECT_EQ(site.Events().front().value, 600) << "from the first file again";
}

TEST(UpdatePackage, ReadsFilesAndResultAndRefusesWhatItCannotUse)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("update-" + std::to_string(::getpid()) + ".ini");
    struct Case {
        const char* text;
        std::size_t files;
        corvex::UpdatePackage::Result result;
        std::int64_t total;
    };
    using R = corvex::UpdatePackage::Result;
    // In the fourth row the negative and the missing size add nothing, and File4, after the gap at
    // File3, is not counted: two files, total 0. An oversized number is held at 2^40 - 1, and
    // success without files reads as None.
    const Case cases[] = {
        {"[Update]\nFile1=a,10\nFile2=b,20\nResult=success\n", 2, R::Success, 30},
        {"[Update]\nFile1=a,10\nResult=fail\n", 1, R::Fail, 10},
        {"[Update]\nResult=success\n", 0, R::None, 0},
        {"[Update]\nFile1=a,-5\nFile2=b\nFile4=d,1\nResult=other\n", 2, R::None, 0},
        {"[Update]\nFile1=a,99999999999999999999\nResult=success\n", 1, R::Success, (1LL << 40) - 1},
        {"", 0, R::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is read. Opening it also drops the previous case's text.
        std::ofstream(file) << c.text;
        const corvex::UpdatePackage package = corvex::ReadUpdatePackage(file.string());
        EXPECT_EQ(package.files.size(), c.files);
        EXPECT_EQ(package.result, c.result);
        EXPECT_EQ(package.TotalBytes(), c.total);
        for (std::size_t i = 0; i < package.files.size(); ++i)
            EXPECT_GE(package.FileMs(i), 1u);
    }
    std::filesystem::remove(file);
}
