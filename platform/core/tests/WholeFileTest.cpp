/*
 * Checks that replacing a file through WriteWholeFile, WholeFileWriter or a profile write leaves
 * either the old content or the new, with no mixture. The fixture gives each test a fresh
 * temporary directory. Saves are cut short by kills, by a full disk and by a callback that fails;
 * the tests then read the target back and look for leftover temporary files. The ways of saving
 * sit as lambdas in case tables, so one loop holds them all to the same rules. The last two tests
 * cover permission bits, including those a new file takes from the umask.
 */
#include "win/Profile.h"
#include "win/Utf.h"
#include "win/WholeFile.h"

#include "SaveFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <thread>
#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using save_faults::ReadAll;

class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X's in place, so the pattern has to be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/vela-wholefile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::string root;
};

// Versions of unequal length and content, large enough that a kill often lands inside the write.
std::string Version(int n)
{
    // The cycle has three steps: n = 0, 1, 2 give 150000 a's, 190000 b's and 230000 c's, and n = 4
    // gives the b's again. The closing line marks the end, so a file cut short lacks it.
    return std::string(150000 + (n % 3) * 40000, static_cast<char>('a' + n % 3)) + "\nend of version\n";
}

// Compares the whole content, so an empty file, a truncated one or the start of one version
// followed by the tail of another matches none of the three.
bool IsSomeVersion(const std::string& bytes)
{
    for (int n = 0; n < 3; ++n)
        if (bytes == Version(n))
            return true;
    return false;
}

TEST_F(WholeFileTest, KilledSavesLeaveTheOldOrTheNewFileWhole)
{
    struct Case {
        const char* what;
        std::function<bool(const std::string&, const std::string&)> save;
    };
    const Case cases[] = {
        {"bytes", [](const std::string& path, const std::string& text) { return WriteWholeFile(path, text); }},
        {"printer",
         [](const std::string& path, const std::string& text) {
             return WriteWholeFile(path, [&text](std::FILE* file) {
                 // Piece by piece, as a document printer writes.
                 for (std::size_t at = 0; at < text.size(); at += 1000)
                     if (std::fwrite(text.data() + at, 1, std::min<std::size_t>(1000, text.size() - at), file) == 0)
                         return false;
                 return true;
             });
         }},
        {"picture",
         [](const std::string& path, const std::string& text) {
             return WriteWholeFile(
                 path,
                 [&text](std::FILE* file) { return std::fwrite(text.data(), 1, text.size(), file) == text.size(); },
                 WholeFileMode::KeepOrDefault, WholeFileSync::AppearWhole);
         }},
    };
    for (const Case& c : cases) {
        const std::string path = root + "/" + c.what + ".bin";
        // The target must hold a whole version before the first kill, or a save killed early would
        // leave nothing valid to find.
        ASSERT_TRUE(c.save(path, Version(0)));
        auto result = save_faults::KillDuringSaves(
            20, [&](int n) { c.save(path, Version(n)); }, [&] { return IsSomeVersion(ReadAll(path)); });
        EXPECT_EQ(result.kills, 20) << c.what;
        EXPECT_EQ(result.whole, 20) << c.what;
    }
    // A kill leaves the temporary file of the save it cut short; the next save of the same target
    // takes those away. A temporary of a save still running (this process's) stays.
    const std::string running = root + "/.bytes.bin.saving-" + std::to_string(::getpid()) + "-abcdef";
    ASSERT_TRUE(WriteWholeFile(running, "a save in progress"));
    for (const Case& c : cases)
        ASSERT_TRUE(c.save(root + "/" + c.what + ".bin", Version(1)));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order. After sorting, the dotted name comes first because
    // '.' precedes the letters.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".bytes.bin.saving-" + std::to_string(::getpid()) + "-abcdef",
                                               "bytes.bin", "picture.bin", "printer.bin"}));
}

TEST_F(WholeFileTest, KilledProfileWritesLeaveEveryOtherKeyAndOneWholeValue)
{
    const std::string path = root + "/VSoft_Config.ini";
    const std::wstring ini = Utf8ToWide(path);
    ASSERT_TRUE(WritePrivateProfileStringW(L"Keep", L"Server", L"10.1.2.3", ini.c_str()));
    auto save = [&](int n) {
        // Cuts off the closing line, since a line break would end the value in an ini file. For n
        // = 1 that leaves 190000 b's.
        std::wstring value = Utf8ToWide(Version(n).substr(0, 150000 + (n % 3) * 40000));
        WritePrivateProfileStringW(L"Layout", L"Panes", value.c_str(), ini.c_str());
    };
    save(0);
    // Both keys are read back: Panes must equal one of the three values in full, and Server, which
    // the killed saves never write, must be unchanged.
    auto whole = [&] {
        wchar_t server[32] = {};
        GetPrivateProfileStringW(L"Keep", L"Server", L"", server, 32, ini.c_str());
        // Room for more than the longest value, 230000 characters, so a whole value is not
        // truncated by the read and taken for a torn one.
        std::vector<wchar_t> panes(300000);
        DWORD length = GetPrivateProfileStringW(L"Layout", L"Panes", L"", panes.data(), 300000, ini.c_str());
        std::string value = WideToUtf8(std::wstring(panes.data(), length));
        bool known = false;
        for (int n = 0; n < 3; ++n)
            known = known || value == Version(n).substr(0, 150000 + (n % 3) * 40000);
        return known && std::wstring(server) == L"10.1.2.3";
    };
    auto result = save_faults::KillDuringSaves(20, save, whole);
    EXPECT_EQ(result.whole, 20);
}

TEST_F(WholeFileTest, AFullDiskFailsTheSaveAndKeepsTheOldFile)
{
    // A small file is the one whose last bytes reach the disk only when the file is closed: a save
    // that did not check the close reported success with an empty file in place.
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> save;
    };
    const Case cases[] = {
        {"bytes", [](const std::string& path) { return WriteWholeFile(path, std::string(100, 'n')); }},
        {"large", [](const std::string& path) { return WriteWholeFile(path, std::string(1 << 20, 'n')); }},
        {"printer",
         [](const std::string& path) {
             return WriteWholeFile(path, [](std::FILE* f) { return std::fputs("new", f) >= 0; });
         }},
        {"writer",
         [](const std::string& path) {
             WholeFileWriter writer;
             return writer.Open(path) && std::fputs("new", writer.File()) >= 0 && writer.Commit();
         }},
        {"picture",
         [](const std::string& path) {
             return WriteWholeFile(
                 path, [](std::FILE* f) { return std::fputs("new", f) >= 0; }, WholeFileMode::KeepOrDefault,
                 WholeFileSync::AppearWhole);
         }},
        {"profile",
         [](const std::string& path) {
             return WritePrivateProfileStringW(L"Keep", L"Server", L"10.9.9.9", Utf8ToWide(path).c_str()) != FALSE;
         }},
    };
    for (const Case& c : cases) {
        // Runs one case and returns a code for the first rule broken. The order matters: a save
        // that reports success returns 1 before the content or the stray files are looked at.
        int outcome = save_faults::OnFullDisk([&](const std::string& folder, const std::function<bool()>& fill) {
            const std::string path = folder + "/target.ini";
            const std::string old = "[Keep]\r\nServer=10.1.2.3\r\n";
            // The old file is written while there is still room and the disk is filled afterwards,
            // so only the replacement meets the shortage.
            if (!WriteWholeFile(path, old) || !fill())
                return save_faults::kFullDiskNoRoom;
            if (c.save(path))
                return 1;
            if (ReadAll(path) != old)
                return 2;
            return save_faults::StrayFiles(folder, {"target.ini"}) == 0 ? save_faults::kFullDiskPassed : 3;
        });
        EXPECT_EQ(outcome, save_faults::kFullDiskPassed)
            << c.what << ": 1 reported success, 2 changed the old file, 3 left a temporary file";
    }
}

TEST_F(WholeFileTest, PermissionsAreKeptOrOwnerOnlyAndAReadOnlyTargetIsRefused)
{
    const std::string path = root + "/file";
    ASSERT_TRUE(WriteWholeFile(path, "one"));
    // 0640 differs from the 0600 of an owner-only save, so the two checks below can tell a kept
    // mode from a forced one.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteWholeFile(path, "two"));
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);

    ASSERT_TRUE(WriteWholeFile(path, "three", WholeFileMode::OwnerOnly));
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // Cleared first, so that the EACCES checked below cannot be left over from an earlier call.
    errno = 0;
    EXPECT_FALSE(WriteWholeFile(path, "four"));
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(ReadAll(path), "three");

    // A printer that could not print everything fails the save.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    // fputs returns a non-negative number on success, so this callback writes "half" and then
    // returns false. The target must still read "three".
    EXPECT_FALSE(WriteWholeFile(path, [](std::FILE* file) { return std::fputs("half", file) < 0; }));
    EXPECT_EQ(ReadAll(path), "three");
    // One entry means that only the target is left and the failed saves removed their temporaries.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), {}), 1);
}

// A new file's mode comes from the umask, which the writer must read without setting it: set to 0
// even for an instant, a file another thread creates meanwhile is open to everyone.
TEST_F(WholeFileTest, NewFilesFollowTheUmaskWhichSavesNeverChange)
{
    // With this mask a file asked for as 0666 becomes 0666 & ~027 = 0640, the mode both threads
    // look for. The umask belongs to the whole process, so the old value is put back at the end.
    const mode_t old = ::umask(027);
    std::atomic<bool> saving{true};
    std::atomic<int> opened{0};
    std::thread creator([&] {
        const std::string path = root + "/created";
        while (saving.load()) {
            // O_EXCL makes the open fail on an existing file, so each descriptor belongs to a file
            // just created under the umask of that moment.
            const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            struct stat status {};
            if (fd >= 0 && ::fstat(fd, &status) == 0 && (status.st_mode & 0777) != 0640)
                opened.fetch_add(1);
            if (fd >= 0)
                ::close(fd);
            ::unlink(path.c_str());
        }
    });
    // Failures are gathered in a flag because an ASSERT would return from the test with the
    // creator thread still joinable, which ends the process, and with the umask still changed.
    bool modesRight = true;
    for (int save = 0; save < 1000 && modesRight; ++save) {
        // Four names take turns, and each file is unlinked after its check, so every save creates
        // a new file instead of keeping an existing mode.
        const std::string path = root + "/new" + std::to_string(save % 4);
        struct stat status {};
        modesRight = WriteWholeFile(path, "new") && ::stat(path.c_str(), &status) == 0 &&
                     (status.st_mode & 0777) == 0640 && ::unlink(path.c_str()) == 0;
    }
    // The flag has to be cleared before the join, as the creator loops until it sees it.
    saving = false;
    creator.join();
    // umask returns the mask it replaces, so this one call both restores the old value and shows
    // that 027 was still in force.
    EXPECT_EQ(::umask(old), 027u);
    EXPECT_TRUE(modesRight) << "a new file is 0666 less the umask";
    EXPECT_EQ(opened.load(), 0) << "files created by another thread while saves ran got another mode";
}

}  // namespace
