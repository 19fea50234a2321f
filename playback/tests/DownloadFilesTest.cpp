/*
 * Tests how a download gets its file name and how a platform file is copied in steps, using real
 * files in the temporary directory. The naming tests go from vendor text to extension and from
 * name parts to a full path, which also makes the date folder. The copy tests follow one order of
 * calls: Start reports the size, Step moves one chunk at a time until it finishes or fails, and
 * Stop returns the copy to idle.
 */
#include "playback/DownloadFiles.h"

#include "PlaybackTestTime.h"
#include "win/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>

namespace {

namespace fs = std::filesystem;

class DownloadFilesTest : public ::testing::Test {
protected:
    // As a member the zone is set up before SetUp runs and outlasts TearDown, so the times built
    // by the tests and those printed into names use the same local time.
    TimeZoneGuard zone{"CET-1CEST,M3.5.0,M10.5.0/3"};
    fs::path root;

    void SetUp() override
    {
        // The test's own name is part of the folder, so two tests of this fixture don't share
        // files. Removing it first clears what an interrupted run left behind.
        root = fs::temp_directory_path() /
               ("download-files-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override
    {
        // With an error code given, a failed removal is ignored and does not throw out of
        // TearDown.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    static void WriteBytes(const fs::path& path, std::size_t count, char fill = 'x')
    {
        std::ofstream(path, std::ios::binary) << std::string(count, fill);
    }
    static std::string ReadAll(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The channel name and number are filled in even when camera is true, so the test can see that
    // they stay out of such a name.
    static DownloadNameParts GateDoor(bool camera)
    {
        DownloadNameParts parts;
        parts.departmentLabel = L"HQ";
        parts.departmentId = 3;
        parts.deviceName = L"Gate";
        parts.deviceId = L"1001";
        parts.camera = camera;
        parts.channelName = L"Door";
        parts.channel = 2;
        parts.begin = LocalTime(2013, 5, 2, 10, 15, 0);
        parts.end = LocalTime(2013, 5, 2, 10, 30, 0);
        return parts;
    }
};

TEST_F(DownloadFilesTest, VendorTextChoosesTheExtensionExactly)
{
    const struct {
        const char* vendor;
        const wchar_t* extension;
    } cases[] = {
        {"dahua", L".dh"}, {"hik", L".hik"}, {"vl", L".vl"},   {"xm", L".xm"},    {"bk", L".bk"},
        {"qy", L".qy"},    {"tvt", L".tvt"}, {"HIK", L".dad"}, {"hik ", L".dad"}, {"", L".dad"},
    };
    for (const auto& c : cases) {
        char field[64] = {};
        // One byte less than the field is copied, so the zeroed array always keeps its ending
        // zero.
        std::strncpy(field, c.vendor, sizeof field - 1);
        EXPECT_STREQ(VendorExtension(field, sizeof field), c.extension) << c.vendor;
    }
    // Three letters fill this field with no zero after them, so only the size passed in tells
    // VendorExtension where the text ends.
    char unterminated[3] = {'h', 'i', 'k'};
    EXPECT_STREQ(VendorExtension(unterminated, sizeof unterminated), L".hik");
}

TEST_F(DownloadFilesTest, OnlyTheLastDadExtensionIsReplaced)
{
    // The folder a.dad and the inner x.dad keep their text; only an ending .dad is exchanged, and
    // a path ending otherwise comes back as it was.
    EXPECT_EQ(ReplaceDadExtension(L"C:\\a.dad\\x.dad_1.dad", L".hik"), L"C:\\a.dad\\x.dad_1.hik");
    EXPECT_EQ(ReplaceDadExtension(L"C:\\a.dad\\name", L".hik"), L"C:\\a.dad\\name");
    EXPECT_EQ(ReplaceDadExtension(L"C:\\a\\name.dav", L".hik"), L"C:\\a\\name.dav");
    EXPECT_EQ(ReplaceDadExtension(L"C:\\a\\name.dad", L".dad"), L"C:\\a\\name.dad");
}

TEST_F(DownloadFilesTest, GeneratedNameInTheRecordsDateFolder)
{
    const std::wstring save = root.wstring() + L"\\admin\\default.dad";
    fs::create_directories(root / "admin");
    const DownloadNameParts door = GateDoor(false);
    const std::wstring path = BuildDownloadPath(save, LocalTime(2013, 5, 2, 10, 15, 0), &door);
    EXPECT_EQ(path, root.wstring() + L"\\admin\\20130502\\HQ(3)_Gate(1001)_Door(2)_20130502101500-20130502103000.dad");
    EXPECT_TRUE(fs::is_directory(root / "admin" / "20130502"));

    const DownloadNameParts gate = GateDoor(true);
    // For a camera the device name with number 0 stands where the channel would: Gate(0) in place
    // of Door(2).
    const std::wstring camera = BuildDownloadPath(save, LocalTime(2013, 5, 2, 10, 15, 0), &gate);
    EXPECT_EQ(camera,
              root.wstring() + L"\\admin\\20130502\\HQ(3)_Gate(1001)_Gate(0)_20130502101500-20130502103000.dad");
}

TEST_F(DownloadFilesTest, SavePathsThatGiveNoName)
{
    const std::int64_t begin = LocalTime(2013, 5, 2, 10, 15, 0);
    const DownloadNameParts parts = GateDoor(false);
    EXPECT_EQ(BuildDownloadPath(L"", begin, &parts), L"");
    EXPECT_EQ(BuildDownloadPath(L"default.dad", begin, &parts), L"");                      // no folder
    EXPECT_EQ(BuildDownloadPath(L"\\default.dad", begin, &parts), L"");                    // backslash first
    EXPECT_EQ(BuildDownloadPath(root.wstring() + L"\\default.dad", begin, nullptr), L"");  // no organisation
    // The date folder's parent is missing: only the last level is made.
    EXPECT_EQ(BuildDownloadPath(root.wstring() + L"\\missing\\default.dad", begin, &parts), L"");
    // Without "default" the stem stays.
    EXPECT_EQ(BuildDownloadPath(root.wstring() + L"\\clip.dad", begin, &parts),
              root.wstring() + L"\\20130502\\clip.dad");
}

TEST_F(DownloadFilesTest, PendingSizeText)
{
    const struct {
        std::int64_t kb;
        const wchar_t* text;
    } cases[] = {
        {0, L""},
        {-5, L""},
        {1, L"Not Finish num:  1.000KB"},
        {1023, L"Not Finish num:  1023.000KB"},
        {1200, L"Not Finish num:  1.172MB"},
        {1024 * 1024, L"Not Finish num:  1.000GB"},
        {1024LL * 1024 * 1024, L""},
    };
    // The size arrives in kilobytes and the unit changes at each 1024: 1023 stays in KB, while
    // 1200 / 1024 = 1.171875 is shown as 1.172MB. Zero, negative sizes and 1024 GB give an empty
    // text.
    for (const auto& c : cases)
        EXPECT_EQ(PendingSizeText(L"Not Finish num:", c.kb), c.text) << c.kb;
}

TEST_F(DownloadFilesTest, FiveMebibytesCopyInThreeStepsOverAnOlderFile)
{
    const fs::path source = root / "platform.dav";
    WriteBytes(source, 5 * 1024 * 1024, 's');
    const fs::path target = root / "local.hik";
    WriteBytes(target, 100, 'o');                    // an older download of that name: replaced, not appended to
    fs::permissions(source, fs::perms::owner_read);  // the platform's files may be read-only

    CPlatformFileCopy copy;
    std::int64_t sizeKb = 0;
    ASSERT_TRUE(copy.Start(source.string(), target.string(), 42, sizeKb));
    EXPECT_EQ(sizeKb, 5120);
    EXPECT_EQ(copy.Key(), 42u);
    // A step moves at most 2048 KB, so 5120 KB goes as 2048, 2048 and 1024. The last, shorter step
    // reports kFinished itself; no further call is needed to learn of the end.
    EXPECT_EQ(copy.Step(), CPlatformFileCopy::kProgress);
    EXPECT_EQ(copy.CopiedKb(), 2048u);
    EXPECT_EQ(copy.Step(), CPlatformFileCopy::kProgress);
    EXPECT_EQ(copy.CopiedKb(), 4096u);
    EXPECT_EQ(copy.Step(), CPlatformFileCopy::kFinished);
    EXPECT_EQ(copy.CopiedKb(), 5120u);
    // The target is compared before Stop, so the finishing step must already have made its bytes
    // readable to others.
    EXPECT_EQ(ReadAll(target), ReadAll(source));
    copy.Stop();
    EXPECT_FALSE(copy.Running());
    EXPECT_EQ(copy.Step(), CPlatformFileCopy::kIdle);
}

TEST_F(DownloadFilesTest, EmptyFileFinishesAtTheFirstStep)
{
    const fs::path source = root / "empty.dav";
    WriteBytes(source, 0);
    CPlatformFileCopy copy;
    // Starting from -1 shows that Start really wrote the 0.
    std::int64_t sizeKb = -1;
    ASSERT_TRUE(copy.Start(source.string(), (root / "out.dad").string(), 7, sizeKb));
    EXPECT_EQ(sizeKb, 0);
    EXPECT_EQ(copy.Step(), CPlatformFileCopy::kFinished);
    EXPECT_TRUE(fs::exists(root / "out.dad"));
    EXPECT_EQ(fs::file_size(root / "out.dad"), 0u);
}

TEST_F(DownloadFilesTest, MissingOrVanishedSourceFailsAndUnwritableTargetWaits)
{
    CPlatformFileCopy copy;
    std::int64_t sizeKb = 0;
    EXPECT_FALSE(copy.Start((root / "none.dav").string(), (root / "out.dad").string(), 1, sizeKb));
    EXPECT_FALSE(copy.Running());
    EXPECT_FALSE(copy.Start(std::string(600, 'a'), (root / "out.dad").string(), 1, sizeKb));

    const fs::path source = root / "src.dav";
    WriteBytes(source, 3 * 1024 * 1024);
    const fs::path later = root / "later";
    // Start succeeds although the target's folder does not exist yet; the target is first needed
    // when a step writes.
    ASSERT_TRUE(copy.Start(source.string(), (later / "out.dad").string(), 1, sizeKb));
    EXPECT_EQ(copy.Step(), CPlatformFileCopy::kProgress);
    // A write that can't be made counts as progress with nothing copied, so a caller that waits
    // for CopiedKb to grow must expect it to stand still.
    EXPECT_EQ(copy.CopiedKb(), 0u);  // nothing written: the same chunk is tried again
    fs::create_directories(later);
    EXPECT_EQ(copy.Step(), CPlatformFileCopy::kProgress);
    EXPECT_EQ(copy.CopiedKb(), 2048u);

    fs::remove(source);
    // 1024 KB are still to come here. On POSIX systems a file held open stays readable after its
    // removal, so this failure requires the step to look for the source by its path again. Failing
    // also ends the copy without a call to Stop.
    EXPECT_EQ(copy.Step(), CPlatformFileCopy::kFailed);
    EXPECT_FALSE(copy.Running());
}

}  // namespace
