/*
 * Checks the Windows-style file calls against a real folder on a POSIX file system. A test lays
 * out files under their exact names with the standard library, then names them to the call under
 * test by a backslash path, often in another case, and looks at the result on disk or through a
 * second call. Both sides meet in the fixture's folder, which is made before a test and removed
 * after it. GetLastError is read straight after the call it belongs to, since a later call may
 * replace the value.
 */
#include "win/Files.h"
#include "win/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// googletest builds a new fixture object for each test, so every test starts with an empty folder
// of its own and cannot see files that another one left.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's in place, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vela-files-XXXXXX";
        // A fatal failure here makes googletest skip the test body, so no test runs with an empty
        // root.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        // The overloads that take an error code do not throw, so a failed cleanup does not turn
        // into a test failure.
        std::error_code ignored;
        // Entries can be removed only from a folder its owner may write to and search, so those
        // rights are put back first.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root, ignored);
    }
    // A Windows-shaped path below the test folder.
    std::wstring Win(const std::string& relative) const
    {
        // The root's own slashes are turned as well: "/tmp/vela-files-ab" with "Rec/a.dav" gives
        // "\tmp\vela-files-ab\Rec\a.dav". An empty relative name gives the folder itself with a
        // separator at its end.
        std::string text = root + "\\" + relative;
        std::replace(text.begin(), text.end(), '/', '\\');
        return Utf8ToWide(text);
    }
    // Makes the parent folders as needed and replaces what the file held. The stream is a
    // temporary, so the file is flushed and closed before the next statement looks at it.
    void Put(const std::string& relative, const std::string& content) const
    {
        fs::create_directories(fs::path(root + "/" + relative).parent_path());
        std::ofstream(root + "/" + relative, std::ios::binary) << content;
    }
    // A file that cannot be opened gives an empty string, just as an empty file does, so a
    // comparison with "" does not prove that the file is there.
    std::string Get(const std::string& relative) const
    {
        std::ifstream in(root + "/" + relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Absolute path without a separator at its end; users of it add their own.
    std::string root;
};

TEST_F(FilesTest, NativePathMapsSeparatorsDrivesAndCase)
{
    // The spelling on disk is what the expected paths follow. Parts that exist take their stored
    // case, while parts that do not exist keep the case given: in "\INTERFACE\new folder\New.ini"
    // only the first part is found, so only it changes.
    Put("Interface/Skin/Bottom_Config.INI", "x");
    struct Case {
        std::string given;
        std::string expected;
    } cases[] = {
        {"\\Interface\\Skin\\Bottom_Config.INI", "/Interface/Skin/Bottom_Config.INI"},
        {"\\interface\\SKIN\\bottom_config.ini", "/Interface/Skin/Bottom_Config.INI"},
        {"/interface//skin\\\\bottom_config.ini", "/Interface/Skin/Bottom_Config.INI"},
        {"\\INTERFACE\\new folder\\New.ini", "/Interface/new folder/New.ini"},
        {"\\interface\\skin\\", "/Interface/Skin/"},
    };
    // The wide and the narrow overload must agree on every case.
    for (const Case& c : cases) {
        EXPECT_EQ(NativePath(Utf8ToWide(root + c.given).c_str()), root + c.expected) << c.given;
        EXPECT_EQ(NativePath((root + c.given).c_str()), root + c.expected) << c.given;
    }
    // The drive is dropped and the rest is taken from the file system's root.
    EXPECT_EQ(NativePath(Utf8ToWide("C:" + root + "\\interface").c_str()), root + "/Interface");
    EXPECT_EQ(NativePath(L"relative\\name.txt"), "relative/name.txt");
}

// Paths settled already come back as they are, and any "." / ".." part or doubled separator is
// settled on the text: names that only look like them stay.
TEST_F(FilesTest, NativePathSettlesDotsAndSeparatorsOnTheText)
{
    Put("Skin/Main.ini", "x");
    // Worked through for "nowhere\a\..\..\..\b\c\..\": the first two ".." take away "a" and
    // "nowhere", the third has nothing left to take and stays, and the last takes away "c", which
    // leaves "../b/" with its closing separator. In an absolute path a ".." at the root is dropped
    // instead, so "C:\..\nowhere" begins at "/nowhere".
    struct Case {
        std::string given;
        std::string expected;
    } cases[] = {
        {"nowhere\\a\\b.ini", "nowhere/a/b.ini"},
        {"nowhere\\a\\", "nowhere/a/"},
        {"nowhere\\.\\b.ini", "nowhere/b.ini"},
        {"nowhere\\a\\..\\b.ini", "nowhere/b.ini"},
        {"nowhere\\a\\.", "nowhere/a"},
        {"nowhere\\a\\..", "nowhere"},
        {".\\nowhere", "nowhere"},
        {"..\\nowhere", "../nowhere"},
        {"nowhere\\..\\..", ".."},
        {".", "."},
        {"nowhere\\\\b", "nowhere/b"},
        {"nowhere\\a\\..\\..\\..\\b\\c\\..\\", "../b/"},
        {"C:\\..\\nowhere\\..\\..\\nowhere\\a", "/nowhere/a"},
        {"nowhere\\...\\.b\\..c\\b.", "nowhere/.../.b/..c/b."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NativePath(Utf8ToWide(c.given).c_str()), c.expected) << c.given;
    EXPECT_EQ(NativePath(Utf8ToWide(root + "/Skin/Main.ini").c_str()), root + "/Skin/Main.ini");
    // The "." goes, the ".." takes away the first "Skin", and the doubled separator becomes one.
    EXPECT_EQ(NativePath(Utf8ToWide(root + "/Skin/./../Skin//Main.ini").c_str()), root + "/Skin/Main.ini");
    EXPECT_EQ(NativePath(Utf8ToWide("C:" + root + "\\skin\\").c_str()), root + "/Skin/");
    EXPECT_EQ(NativePath(L"C:\\"), "/");
}

TEST_F(FilesTest, NativePathFindsNonAsciiNamesWithoutCase)
{
    // Matching has to fold whole characters, not ASCII bytes: the Cyrillic folder and the "Ä" are
    // both stored in another case than the path asks for.
    Put("Язык/Ärger.ini", "x");
    EXPECT_EQ(NativePath(Utf8ToWide(root + "\\язык\\äRGER.INI").c_str()), root + "/Язык/Ärger.ini");
}

// A name taken from a peer's record or a document is joined to a folder only when it stays in it.
TEST(PlainFileName, OnlyANameThatStaysInItsFolderIsPlain)
{
    // Two dots in a row are enough for a refusal, even inside "floor..jpg", which has no
    // separator, while the single leading dot of ".hidden" is accepted. A colon is refused because
    // "C:floor.jpg" would name a drive.
    const struct {
        const char* name;
        bool plain;
    } cases[] = {
        {"floor.jpg", true},   {"Ärger plan.bmp", true}, {".hidden", true},
        {"", false},           {"../floor.jpg", false},  {"..", false},
        {"a/b.jpg", false},    {"a\\b.jpg", false},      {"C:floor.jpg", false},
        {"floor..jpg", false}, {"/etc/x", false},        {"maps\\", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.name;
}

TEST_F(FilesTest, SplitPathGivesNoDriveAndKeepsTheFolderSeparator)
{
    // The extension starts at the last dot of the file name, so "name.tar.gz" gives ".gz", and a
    // dot in a folder's name, as in "dir.d\noext", does not count.
    struct Case {
        const wchar_t* path;
        const wchar_t* dir;
        const wchar_t* fname;
        const wchar_t* ext;
    } cases[] = {
        {L"/opt/vela/bin/OVS200", L"/opt/vela/bin/", L"OVS200", L""},
        {L"C:\\Program Files\\Vela\\OVS200.exe", L"\\Program Files\\Vela\\", L"OVS200", L".exe"},
        {L"name.tar.gz", L"", L"name.tar", L".gz"},
        {L"dir.d\\noext", L"dir.d\\", L"noext", L""},
        {L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        // The drive starts as "x", so finding it empty proves that the call wrote to it.
        wchar_t drive[_MAX_DRIVE] = L"x", dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _wsplitpath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(drive, L"") << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(fname, c.fname) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
    // The folder part "/long/folder/" needs 14 characters with its terminator and gets 4. The call
    // then empties the name too, although that would have fitted, so a caller never sees half a
    // result.
    wchar_t dir[4], fname[_MAX_FNAME];
    EXPECT_EQ(_wsplitpath_s(L"/long/folder/name", nullptr, 0, dir, 4, fname, _MAX_FNAME, nullptr, 0), ERANGE);
    EXPECT_STREQ(dir, L"");
    EXPECT_STREQ(fname, L"");

    wchar_t made[_MAX_PATH];
    // The missing separator is added as a backslash and the missing dot before the extension is
    // added as well; the slashes already in the folder stay.
    _wmakepath(made, L"", L"/opt/vela", L"OVS200", L"dmp");
    EXPECT_STREQ(made, L"/opt/vela\\OVS200.dmp");
}

TEST_F(FilesTest, FindFirstFileMatchesWildcardsWithoutCase)
{
    Put("a.txt", "12345");
    Put("B.TXT", "");
    Put("c.dat", "");
    Put("cd.dat", "");
    Put(".hidden", "");
    fs::create_directory(root + "/Sub");
    // Collects into a set, so the order is not checked here. A search without a match returns
    // early with an empty set; otherwise the loop must end for lack of further entries and not for
    // another error.
    auto find = [&](const std::string& pattern) {
        std::set<std::wstring> names;
        WIN32_FIND_DATAW data;
        HANDLE handle = FindFirstFileW(Win(pattern).c_str(), &data);
        if (handle == INVALID_HANDLE_VALUE)
            return names;
        do
            names.insert(data.cFileName);
        while (FindNextFileW(handle, &data));
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(handle));
        return names;
    };
    using Names = std::set<std::wstring>;
    EXPECT_EQ(find("*.txt"), (Names{L"a.txt", L"B.TXT"}));
    // A question mark stands for exactly one character, so "cd.dat" is left out.
    EXPECT_EQ(find("?.DAT"), (Names{L"c.dat"}));
    EXPECT_EQ(find("c*.d?t"), (Names{L"c.dat", L"cd.dat"}));
    // A pattern without wildcards still reports the name as stored, not as asked for.
    EXPECT_EQ(find("b.txt"), (Names{L"B.TXT"}));
    EXPECT_EQ(find("SUB"), (Names{L"Sub"}));
    Names all{L".", L"..", L"a.txt", L"B.TXT", L"c.dat", L"cd.dat", L".hidden", L"Sub"};
    EXPECT_EQ(find("*"), all);
    // As on Windows, "*.*" also matches names without a dot, such as "Sub".
    EXPECT_EQ(find("*.*"), all);

    WIN32_FIND_DATAW data;
    // The two errors tell an existing folder without a match from a folder that is not there.
    EXPECT_EQ(FindFirstFileW(Win("none*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileW(Win("missing\\*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, FindHandsOutEachEntryOnceInOrderOfTheNameWithoutCase)
{
    // Raw code points would put the capitals first and "ÉCLAIR" before "écho".
    for (const char* name : {"Zeta", "écho", "alpha", "ÉCLAIR", "Beta", "beta2"})
        Put(name, "x");
    // A vector keeps order and repeats, which the comparison below relies on. With case folded,
    // "écho" comes before "ÉCLAIR" because they first differ at "h" and "l", and both follow
    // "Zeta" because "é" has a higher code point than "z".
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE handle = FindFirstFileW(Win("*").c_str(), &data);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    do
        names.push_back(data.cFileName);
    while (FindNextFileW(handle, &data));
    EXPECT_TRUE(FindClose(handle));
    EXPECT_EQ(names,
              (std::vector<std::wstring>{L".", L"..", L"alpha", L"Beta", L"beta2", L"Zeta", L"écho", L"ÉCLAIR"}));
}

TEST_F(FilesTest, FindDataCarriesAttributesSizeAndTimes)
{
    Put("data.bin", std::string(70000, 'x'));
    Put(".profile", "");
    fs::create_directory(root + "/Folder");
    // utimensat takes the access time first and the modification time second; they differ, so a
    // mix-up of the two would show.
    struct timespec times[2] = {{1000000000, 0}, {1234567890, 500000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root + "/data.bin").c_str(), times, 0), 0);

    WIN32_FIND_DATAW data;
    HANDLE handle = FindFirstFileW(Win("data.bin").c_str(), &data);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    FindClose(handle);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(data.nFileSizeLow, 70000u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    // 2009-02-13 23:31:30.5 UTC in 100 ns units since 1601.
    std::uint64_t write = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                          data.ftLastWriteTime.dwLowDateTime;
    // The first number is the distance from 1601 to 1970 in 100 ns units, the second is
    // 1234567890.5 seconds times ten million.
    EXPECT_EQ(write, 116444736000000000ULL + 12345678905000000ULL);

    // A link is listed as what it points to, a dangling one as itself.
    fs::create_symlink(root + "/data.bin", root + "/link.bin");
    fs::create_symlink("gone", root + "/dangling.bin");
    // The link shows the 70000 bytes of its target; the dangling one shows 4, the length of the
    // text "gone" stored in the link.
    for (const auto& [name, size] : {std::pair{"link.bin", 70000u}, std::pair{"dangling.bin", 4u}}) {
        handle = FindFirstFileW(Win(name).c_str(), &data);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE) << name;
        FindClose(handle);
        EXPECT_EQ(data.nFileSizeLow, size) << name;
    }

    EXPECT_EQ(GetFileAttributesW(Win("folder").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    // A leading dot is reported as the hidden attribute.
    EXPECT_EQ(GetFileAttributesW(Win(".profile").c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(GetFileAttributesW(Win("nothing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesW(Win("no\\nothing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, CopyFileHonoursFailIfExists)
{
    Put("source.txt", "new content");
    Put("target.txt", "old");
    // TRUE asks the call to fail when the target exists, and the target must then be left
    // untouched.
    EXPECT_FALSE(CopyFileW(Win("source.txt").c_str(), Win("target.txt").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(Get("target.txt"), "old");

    // The target has to be found without case: a second file "Target.TXT" beside the first would
    // leave the old content in "target.txt".
    EXPECT_TRUE(CopyFileW(Win("SOURCE.txt").c_str(), Win("Target.TXT").c_str(), FALSE));
    EXPECT_EQ(Get("target.txt"), "new content");
    EXPECT_TRUE(CopyFileW(Win("source.txt").c_str(), Win("fresh.txt").c_str(), TRUE));
    EXPECT_EQ(Get("fresh.txt"), "new content");

    EXPECT_FALSE(CopyFileW(Win("missing.txt").c_str(), Win("other.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A missing source must not leave an empty target behind.
    EXPECT_FALSE(fs::exists(root + "/other.txt"));
}

TEST_F(FilesTest, ReadOnlyAttributeMapsToWriteBitsAndBlocksWriting)
{
    Put("locked.ini", "keep");
    std::wstring path = Win("locked.ini");
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    struct stat status;
    ASSERT_EQ(stat((root + "/locked.ini").c_str(), &status), 0);
    // The mask covers the write bits of owner, group and others.
    EXPECT_EQ(status.st_mode & 0222, 0u);

    EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // POSIX decides on removal by the folder's rights and not by the file's, so this refusal
    // cannot come from unlink alone and needs its own check.
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(_wfopen(path.c_str(), L"wb+"), nullptr);
    // Mode 2 asks for writing and mode 4 for reading; the attribute takes away just the first.
    EXPECT_EQ(_waccess(path.c_str(), 2), -1);
    EXPECT_EQ(_waccess(path.c_str(), 4), 0);
    Put("other.ini", "x");
    EXPECT_FALSE(CopyFileW(Win("other.ini").c_str(), path.c_str(), FALSE));
    EXPECT_EQ(Get("locked.ini"), "keep");

    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);

    // Setting the normal attribute gives the write right back, after which the file can be
    // deleted.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_TRUE(DeleteFileW(path.c_str()));
}

TEST_F(FilesTest, FileHandleReadWriteSeekAndTruncate)
{
    std::wstring path = Win("data.bin");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, "0123456789", 10, &done, nullptr));
    EXPECT_EQ(done, 10u);
    // The position is 10 after the write, so going back 4 gives 6, and the read that asks for 16
    // bytes gets the 4 that are left.
    EXPECT_EQ(SetFilePointer(file, -4, nullptr, FILE_CURRENT), 6u);
    char buffer[16] = {};
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(std::string(buffer, done), "6789");
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(done, 0u); // end of file is success with nothing read

    EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    LONG high = 0;
    // Sets the position that SetEndOfFile cuts at, leaving "012".
    EXPECT_EQ(SetFilePointer(file, 3, &high, FILE_BEGIN), 3u);
    EXPECT_TRUE(SetEndOfFile(file));
    // Starts at 7 so that the zero checked below proves the call filled it in.
    DWORD sizeHigh = 7;
    EXPECT_EQ(GetFileSize(file, &sizeHigh), 3u);
    EXPECT_EQ(sizeHigh, 0u);
    LARGE_INTEGER end{};
    LARGE_INTEGER moved{};
    EXPECT_TRUE(SetFilePointerEx(file, end, &moved, FILE_END));
    EXPECT_EQ(moved.QuadPart, 3);
    EXPECT_TRUE(FlushFileBuffers(file));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(Get("data.bin"), "012");

    // The variable still holds the value of the closed handle, and later calls must recognise it
    // as invalid.
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ReadFile(file, buffer, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FilesTest, CreateFileDispositionsSetWindowsErrors)
{
    Put("exists.txt", "abc");
    // The cases run in order in one folder. An open that succeeds must also set the last error:
    // "created.txt" follows a failed case and still expects ERROR_SUCCESS, and opening an existing
    // file with OPEN_ALWAYS succeeds with ERROR_ALREADY_EXISTS.
    struct Case {
        std::string name;
        DWORD disposition;
        bool opens;
        DWORD error;
    } cases[] = {
        {"exists.txt", CREATE_NEW, false, ERROR_FILE_EXISTS},
        {"exists.txt", OPEN_EXISTING, true, ERROR_SUCCESS},
        {"exists.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {"exists.txt", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {"missing.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {"missing.txt", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {"nofolder\\x.txt", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND},
        {"created.txt", OPEN_ALWAYS, true, ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        HANDLE file = CreateFileW(Win(c.name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.name << " " << c.disposition;
        // Read before the handle is closed, as closing may change the last error.
        EXPECT_EQ(GetLastError(), c.error) << c.name << " " << c.disposition;
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
    EXPECT_EQ(Get("exists.txt"), ""); // CREATE_ALWAYS emptied it
}

TEST_F(FilesTest, FileMappingWritesThroughToTheFile)
{
    Put("mapped.bin", std::string(100, '.'));
    HANDLE file = CreateFileW(Win("mapped.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Zero for both size halves takes the file's own size, and zero as the view's length below
    // maps through to the end.
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // The view outlives the handles, as on Windows.
    CloseHandle(mapping);
    CloseHandle(file);
    EXPECT_EQ(view[0], '.');
    std::memcpy(view + 10, "mapped", 6);
    EXPECT_TRUE(FlushViewOfFile(view, 0));
    EXPECT_TRUE(UnmapViewOfFile(view));
    // Bytes 8 and 9, then 16 and 17, are still dots, so the write touched nothing beside its six
    // bytes at 10.
    EXPECT_EQ(Get("mapped.bin").substr(8, 10), "..mapped..");
    EXPECT_FALSE(UnmapViewOfFile(view));

    HANDLE reader = CreateFileW(Win("mapped.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE readOnly = CreateFileMappingW(reader, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(readOnly, nullptr);
    // A view may not ask for more access than its mapping was made with.
    EXPECT_EQ(MapViewOfFile(readOnly, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Windows wants offsets in multiples of 64 KiB. 4096 is refused for that, though it is a
    // common page size.
    EXPECT_EQ(MapViewOfFile(readOnly, FILE_MAP_READ, 0, 4096, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MAPPED_ALIGNMENT);
    CloseHandle(readOnly);
    CloseHandle(reader);
}

TEST_F(FilesTest, NamedMappingIsSharedByName)
{
    // Without a file behind it the mapping has no size of its own, so 4096 is given.
    HANDLE first = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, L"VelaTestShared");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // A valid handle comes back either way; the last error alone tells the creator from one who
    // joined.
    HANDLE second = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, L"VelaTestShared");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    HANDLE opened = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, L"VelaTestShared");
    ASSERT_NE(opened, nullptr);
    auto* a = static_cast<char*>(MapViewOfFile(first, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    auto* b = static_cast<char*>(MapViewOfFile(opened, FILE_MAP_READ, 0, 0, 16));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Written through one view and read through the other, which was mapped separately from the
    // handle opened by name; the 7 bytes fit its 16.
    std::strcpy(a, "shared");
    EXPECT_STREQ(b, "shared");
    UnmapViewOfFile(a);
    UnmapViewOfFile(b);
    CloseHandle(first);
    CloseHandle(second);
    CloseHandle(opened);
    // The name goes with the last handle.
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, L"VelaTestShared"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, FoldersMoveAndDeleteWithWindowsResults)
{
    EXPECT_TRUE(CreateDirectoryW(Win("Rec").c_str(), nullptr));
    // On a case-sensitive file system a plain mkdir would make a second folder here, so the
    // existing one must be found first.
    EXPECT_FALSE(CreateDirectoryW(Win("rec").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryW(Win("no\\deeper").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    Put("Rec/a.dav", "a");
    EXPECT_FALSE(RemoveDirectoryW(Win("REC").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(DeleteFileW(Win("rec").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    Put("b.dav", "b");
    // POSIX rename would silently replace the target; MoveFileW must refuse and leave that to the
    // replace flag.
    EXPECT_FALSE(MoveFileW(Win("b.dav").c_str(), Win("rec\\A.DAV").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileExW(Win("b.dav").c_str(), Win("rec\\A.DAV").c_str(), MOVEFILE_REPLACE_EXISTING));
    // The replaced file keeps its stored name "a.dav", although the move asked for "A.DAV".
    EXPECT_EQ(Get("Rec/a.dav"), "b");
    EXPECT_TRUE(MoveFileW(Win("rec\\a.dav").c_str(), Win("c.dav").c_str()));
    EXPECT_TRUE(DeleteFileW(Win("C.DAV").c_str()));
    EXPECT_FALSE(DeleteFileW(Win("c.dav").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(RemoveDirectoryW(Win("rec").c_str()));
    EXPECT_FALSE(PathFileExistsW(Win("Rec").c_str()));
}

TEST_F(FilesTest, CurrentDirectoryAndTempNamesFollowBufferRules)
{
    wchar_t saved[4096];
    // The current folder belongs to the whole process, so it is saved here and set back before the
    // fixture removes the folder. The checks in between do not leave the test when they fail, so
    // the way back is reached.
    ASSERT_GT(GetCurrentDirectoryW(4096, saved), 0u);
    fs::create_directory(root + "/Work");
    ASSERT_TRUE(SetCurrentDirectoryW(Win("work").c_str()));
    std::wstring expected = Utf8ToWide(root + "/Work");
    // A buffer that is too small gets the size with the terminator, a large enough one the length
    // without it: for a path of 27 characters that is 28 and 27.
    EXPECT_EQ(GetCurrentDirectoryW(0, nullptr), expected.size() + 1);
    wchar_t small[4];
    EXPECT_EQ(GetCurrentDirectoryW(4, small), expected.size() + 1);
    std::vector<wchar_t> exact(expected.size() + 1);
    EXPECT_EQ(GetCurrentDirectoryW(static_cast<DWORD>(exact.size()), exact.data()), expected.size());
    EXPECT_EQ(std::wstring(exact.data()), expected);
    EXPECT_FALSE(SetCurrentDirectoryW(Win("absent").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    ASSERT_TRUE(SetCurrentDirectoryW(saved));

    wchar_t first[MAX_PATH], second[MAX_PATH];
    // With zero as the number the call picks an unused name and creates the file, which is why the
    // second call must give another.
    UINT a = GetTempFileNameW(Win("").c_str(), L"VELA", 0, first);
    UINT b = GetTempFileNameW(Win("").c_str(), L"VELA", 0, second);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(std::wstring(first), std::wstring(second));
    EXPECT_TRUE(PathFileExistsW(first));
    // Windows uses at most three characters of the prefix.
    EXPECT_NE(std::wstring(first).find(L"VEL"), std::wstring::npos);

    ULARGE_INTEGER available{}, total{}, free{};
    EXPECT_TRUE(GetDiskFreeSpaceExW(Win("").c_str(), &available, &total, &free));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(available.QuadPart, total.QuadPart);

    // The cluster form names the same volume: a drive root maps to the file system's root.
    DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
    ASSERT_TRUE(GetDiskFreeSpaceW(L"C:\\", &sectors, &bytes, &freeClusters, &clusters));
    ULARGE_INTEGER rootAvailable{}, rootTotal{};
    ASSERT_TRUE(GetDiskFreeSpaceExW(L"/", &rootAvailable, &rootTotal, nullptr));
    const std::uint64_t cluster = std::uint64_t{sectors} * bytes;
    EXPECT_GT(clusters, 0u);
    EXPECT_LE(freeClusters, clusters);
    // The totals are compared exactly; free space can change between two calls, so it is only held
    // against its upper bound.
    EXPECT_EQ(std::uint64_t{clusters}, rootTotal.QuadPart / cluster);
    EXPECT_FALSE(GetDiskFreeSpaceW(Win("missing\\folder").c_str(), &sectors, &bytes, &freeClusters, &clusters));
}

TEST_F(FilesTest, CrtHelpersMapPathsAndModes)
{
    // "Alarm" does not exist, so fopen would fail on this path as it stands; the ".." has to be
    // settled on the text first.
    FILE* file = _wfopen(Win("Alarm\\..\\plain.velaa").c_str(), L"wb+");
    ASSERT_NE(file, nullptr);
    std::fputs("abc", file);
    std::fclose(file);
    FILE* reader = nullptr;
    // The "ccs" part is a Microsoft extension of the mode; the file must still open and give its 3
    // bytes.
    EXPECT_EQ(_wfopen_s(&reader, Win("PLAIN.velaa").c_str(), L"rt, ccs=UTF-8"), 0);
    ASSERT_NE(reader, nullptr);
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, reader), 3u);
    std::fclose(reader);
    EXPECT_EQ(_wfopen(Win("plain.velaa").c_str(), L"q"), nullptr);
    EXPECT_EQ(_waccess(Win("plain.VELAA").c_str(), 0), 0);
    EXPECT_EQ(_wmkdir(Win("Pic").c_str()), 0);
    EXPECT_EQ(_wrename(Win("plain.velaa").c_str(), Win("pic\\moved.velaa").c_str()), 0);
    Put("blocker.txt", "");
    // Like MoveFileW, this rename must not replace an existing file.
    EXPECT_EQ(_wrename(Win("pic\\moved.velaa").c_str(), Win("blocker.txt").c_str()), -1);
    EXPECT_EQ(_wremove(Win("PIC\\MOVED.velaa").c_str()), 0);
    EXPECT_EQ(_waccess(Win("pic\\moved.velaa").c_str(), 0), -1);
}

}  // namespace
