/*
 * Runs the local file search over real day folders and checks how its results cross to the
 * window's side. The worker notifies the owner window by message, while the rows themselves wait
 * in the worker until TakeRows collects them. Messages are counted only after the session has
 * pumped them. The second test covers refusing a parallel search, stopping, and using the same
 * worker again.
 */
#include "playback/LocalSearchWorker.h"

#include "PlaybackTestTime.h"
#include "PlaybackTestWindows.h"
#include "automation/Automation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr UINT kSearchMessage = WM_USER + 700;

class LocalSearchWorkerTest : public ::testing::Test {
protected:
    // In UTC each midnight is a multiple of 86400 seconds, so dividing a time by 86400 compares
    // calendar days.
    TimeZoneGuard zone{"UTC"};
    fs::path root;
    MessageLog owner;
    vela::automation::Session ui;

    void SetUp() override
    {
        root = fs::temp_directory_path() /
               ("local-worker-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }

    void Files(const char* day, int count)
    {
        const fs::path folder = root / "admin" / day;
        fs::create_directories(folder);
        // The index becomes the minute and second of the name: 0 gives 100000 and 61 gives 100101.
        // Names stay distinct up to 3600 files a day, after which they would repeat and overwrite.
        for (int i = 0; i < count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "HQ(3)_Gate(1001)_Door(2)_10%02d%02d.dav", (i / 60) % 60, i % 60);
            std::ofstream(folder / name) << "x";
        }
    }
    // Both days are included, the last one up to 23:59:59.
    static tagLocalSearchParams Days(int first, int last)
    {
        tagLocalSearchParams params;
        params.fileType = kLocalRecord;
        params.start = LocalTime(2024, 1, first);
        params.end = LocalTime(2024, 1, last, 23, 59, 59);
        return params;
    }
};

TEST_F(LocalSearchWorkerTest, RowsReachTheWindowFolderByFolderAndTheEndOnce)
{
    // The second of January has no folder, which leaves a gap inside the searched range.
    Files("20240101", 2);
    Files("20240103", 3);
    CLocalSearchWorker worker;
    ASSERT_TRUE(worker.Start(root.wstring(), L"admin", Days(1, 3), owner.hwnd, kSearchMessage));
    ASSERT_TRUE(worker.Wait(10000)) << "the search ends by itself";
    ui.Pump();
    EXPECT_EQ(owner.Count(kSearchMessage), 3) << "two folders with rows, then the end";
    const std::vector<tagLocalFileRow> rows = worker.TakeRows();
    ASSERT_EQ(rows.size(), 5u);
    // Rows arrive in day order: index 0 belongs to the first day and index 4, the last of 2 + 3,
    // to the third.
    EXPECT_EQ(rows[0].begin / 86400, LocalTime(2024, 1, 1) / 86400);
    EXPECT_EQ(rows[4].begin / 86400, LocalTime(2024, 1, 3) / 86400);
    // Total still says 5 after the rows were taken, so it counts what was found and not what is
    // waiting.
    EXPECT_EQ(worker.Total(), 5);
    EXPECT_TRUE(worker.TakeRows().empty()) << "rows are handed over once";
}

TEST_F(LocalSearchWorkerTest, AStopIsHonouredWithinASecondAndTheWorkerCanSearchAgain)
{
    // 31 days of 300 files make 9300, enough work for the search to be still running when the next
    // calls come.
    for (int day = 1; day <= 31; ++day) {
        char name[16];
        std::snprintf(name, sizeof name, "202401%02d", day);
        Files(name, 300);
    }
    CLocalSearchWorker worker;
    ASSERT_TRUE(worker.Start(root.wstring(), L"admin", Days(1, 31), owner.hwnd, kSearchMessage));
    // Asked while the month's search still runs: a single day's search may end first.
    EXPECT_FALSE(worker.Start(root.wstring(), L"admin", Days(2, 2), owner.hwnd, kSearchMessage))
        << "one search at a time";
    EXPECT_TRUE(worker.Stop(1000));
    EXPECT_FALSE(worker.Running());
    // How far the search got before the stop depends on timing, so only the upper limit can be
    // checked. Taking the rows also empties the worker before the next search.
    EXPECT_LE(worker.TakeRows().size(), 31u * 300u);

    ASSERT_TRUE(worker.Start(root.wstring(), L"admin", Days(2, 2), owner.hwnd, kSearchMessage));
    ASSERT_TRUE(worker.Wait(10000));
    // Exactly 300 shows that the count starts over and nothing of the stopped search is carried
    // along.
    EXPECT_EQ(worker.Total(), 300);
    EXPECT_EQ(worker.TakeRows().size(), 300u);
}

}  // namespace
