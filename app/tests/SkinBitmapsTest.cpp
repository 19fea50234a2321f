#include "SkinBitmaps.h"
#include "FileSizeLimit.h"
#include "TempFolder.h"

#include "BitmapPackFile.h"
#include "cximage/ximage.h"
#include "win/Gdi.h"
#include "win/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <set>
#include <thread>

namespace {

class SkinBitmapsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy(std::string(VELA_FIXTURES) + "/skin", temp.root, std::filesystem::copy_options::recursive);
    }

    std::set<CString> Names() const
    {
        std::set<CString> names;
        for (const auto& [name, bitmap] : store.bitmaps)
            names.insert(name);
        return names;
    }
    std::vector<std::string> PackNames(const CString& pack) const
    {
        std::vector<std::string> names;
        CBitmapPackFile file;
        if (!file.Open(pack, TRUE))
            return names;
        int n = 0;
        int d = 0;
        const char* name = nullptr;
        const BYTE* data = nullptr;
        while (file.ReadNextEntry(n, d, name, data))
            names.emplace_back(name);
        std::sort(names.begin(), names.end());
        return names;
    }
    // The bitmap's pixels, top row first, as 32-bit BGRA words.
    static std::vector<std::uint32_t> Pixels(HBITMAP bitmap)
    {
        BITMAP info{};
        if (GetObjectW(bitmap, sizeof(info), &info) != static_cast<int>(sizeof(info)))
            return {};
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        format.bmiHeader.biWidth = info.bmWidth;
        format.bmiHeader.biHeight = -info.bmHeight;
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(info.bmWidth) * info.bmHeight);
        HDC dc = CreateCompatibleDC(nullptr);
        GetDIBits(dc, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &format, DIB_RGB_COLORS);
        DeleteDC(dc);
        return pixels;
    }
    static bool IsLiveBitmap(HBITMAP bitmap)
    {
        BITMAP info;
        return bitmap != nullptr && GetObjectW(bitmap, sizeof(info), &info) == static_cast<int>(sizeof(info));
    }

    TempFolder temp;
    SkinBitmapStore store;
};

} // namespace

TEST_F(SkinBitmapsTest, SplashPackIsRebuiltFromItsFolderAndDecoded)
{
    temp.Write("LoginWait.ini", "stale");
    ASSERT_TRUE(LoadSplashBitmaps(temp.Path(), store));
    // A file of a sub-folder is listed by its name alone, so the packer cannot find it: empty entry.
    EXPECT_EQ(Names(), (std::set<CString>{L"", L"LoginWait_C.bmp"}));
    EXPECT_TRUE(IsLiveBitmap(store.Find(L"LoginWait_C.bmp")));
    EXPECT_FALSE(std::filesystem::exists(temp.Native("LoginWait.ini"))) << "the stale pack is gone at once";

    WritePendingPacks(store);
    WaitForPendingPacks(store);
    EXPECT_EQ(PackNames(temp.Path() + L"LoginWait.ini"), (std::vector<std::string>{"", "LoginWait_C.bmp"}));
}

// Until its packs are written the map holds the folders' files as the packs will give them: the
// same names, the same empty entries, the same pixels, whether decoded at once or at first use.
TEST_F(SkinBitmapsTest, FilesTakenBeforeTheirPackIsWrittenAreTheEntriesThePackGives)
{
    ASSERT_TRUE(LoadSplashBitmaps(temp.Path(), store));
    ASSERT_TRUE(LoadSkinBitmaps(temp.Path(), store));
    EXPECT_FALSE(std::filesystem::exists(temp.Native("Bmp.ini"))) << "written behind the login dialog";
    WritePendingPacks(store);
    WaitForPendingPacks(store);

    SkinBitmapStore packed;
    ASSERT_TRUE(LoadBitmapPack(packed, temp.Path() + L"LoginWait.ini"));
    ASSERT_TRUE(LoadBitmapPack(packed, temp.Path() + L"Bmp.ini"));
    ASSERT_EQ(store.bitmaps.size(), packed.bitmaps.size());
    for (const auto& [name, bitmap] : packed.bitmaps) {
        SCOPED_TRACE(WideToUtf8(name.GetString()));
        ASSERT_EQ(store.bitmaps.count(name), 1u);
        HBITMAP fromFile = store.Find(name);
        EXPECT_EQ(IsLiveBitmap(fromFile), IsLiveBitmap(bitmap));
        if (IsLiveBitmap(bitmap)) {
            EXPECT_FALSE(Pixels(bitmap).empty());
            EXPECT_EQ(Pixels(fromFile), Pixels(bitmap));
        }
    }
    EXPECT_TRUE(IsLiveBitmap(store.Find(L"button.bmp")));
    EXPECT_TRUE(IsLiveBitmap(store.Find(L"LoginWait_C.bmp")));
}

TEST_F(SkinBitmapsTest, SkinPackIsBuiltOnlyWhenMissingAndHoldsOnlyItsOwnFolder)
{
    ASSERT_TRUE(LoadSplashBitmaps(temp.Path(), store));
    ASSERT_TRUE(LoadSkinBitmaps(temp.Path(), store));
    WritePendingPacks(store);
    WaitForPendingPacks(store);
    // The splash names do not reappear as empty entries; ".bmp" anywhere in a name counts and the
    // match is case-sensitive; folders starting with "." are skipped.
    EXPECT_EQ(PackNames(temp.Path() + L"Bmp.ini"), (std::vector<std::string>{"button.bmp", "x.bmp.bak"}));
    EXPECT_TRUE(IsLiveBitmap(store.Find(L"button.bmp")));
    EXPECT_EQ(store.Find(L"x.bmp.bak"), nullptr);  // does not decode

    // A stale pack is loaded unchanged although the folder changed.
    std::filesystem::remove(temp.Native("bmp/button.bmp"));
    SkinBitmapStore next;
    ASSERT_TRUE(LoadSkinBitmaps(temp.Path(), next));
    EXPECT_TRUE(IsLiveBitmap(next.Find(L"button.bmp")));

    // Deleted, it is rebuilt from the folder as it is now.
    std::filesystem::remove(temp.Native("Bmp.ini"));
    SkinBitmapStore rebuilt;
    ASSERT_TRUE(LoadSkinBitmaps(temp.Path(), rebuilt));
    WritePendingPacks(rebuilt);
    WaitForPendingPacks(rebuilt);
    EXPECT_EQ(PackNames(temp.Path() + L"Bmp.ini"), (std::vector<std::string>{"x.bmp.bak"}));
}

// A pack damaged on the disk (a crash of an older version, a copy cut short) is rebuilt from its
// folder as the splash's is, instead of failing every start until someone deletes it.
TEST_F(SkinBitmapsTest, ADamagedSkinPackIsRebuiltFromItsFolder)
{
    const std::string magic = "sd..";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a pack", "garbage"},
        {"an entry running past the end", magic + std::string("\x06\0\0\0a.bmp\0\xA0\x0F\0\0BM", 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp.Write("Bmp.ini", c.bytes);
        SkinBitmapStore loaded;
        ASSERT_TRUE(LoadSkinBitmaps(temp.Path(), loaded));
        EXPECT_TRUE(IsLiveBitmap(loaded.Find(L"button.bmp"))) << "taken from the folder";
        EXPECT_EQ(loaded.bitmaps.count(L"a.bmp"), 0u) << "nothing of the damaged pack";
        WritePendingPacks(loaded);
        WaitForPendingPacks(loaded);
        EXPECT_EQ(PackNames(temp.Path() + L"Bmp.ini"), (std::vector<std::string>{"button.bmp", "x.bmp.bak"}));
    }
}

// A pack missing an entry would give the next start fewer bitmaps than its folder holds: one that
// cannot be written whole (the disk is full) keeps the old pack, byte for byte.
TEST_F(SkinBitmapsTest, APackWhoseEntryCannotBeWrittenKeepsTheOldOne)
{
    ASSERT_TRUE(LoadSkinBitmaps(temp.Path(), store));
    WritePendingPacks(store);
    WaitForPendingPacks(store);
    const std::string old = temp.Read("Bmp.ini");
    ASSERT_FALSE(old.empty());
    // A bitmap larger than what the disk has left.
    temp.Write("bmp/large.bmp", std::string(200000, 'B'));
    const std::vector<CString> names{L"button.bmp", L"large.bmp", L"x.bmp.bak"};

    bool packed = true;
    {
        const FileSizeLimit full(100000);
        ASSERT_TRUE(full.Set());
        packed = PackBitmapFiles(temp.Path() + L"Bmp.ini", names, temp.Path(), L"bmp\\");
    }

    EXPECT_FALSE(packed);
    EXPECT_EQ(temp.Read("Bmp.ini"), old);
    ASSERT_TRUE(PackBitmapFiles(temp.Path() + L"Bmp.ini", names, temp.Path(), L"bmp\\"));
    EXPECT_EQ(PackNames(temp.Path() + L"Bmp.ini"), (std::vector<std::string>{"button.bmp", "large.bmp", "x.bmp.bak"}));
}

TEST_F(SkinBitmapsTest, NameLoadedAgainReleasesTheEarlierBitmap)
{
    ASSERT_TRUE(LoadSplashBitmaps(temp.Path(), store));
    HBITMAP first = store.Find(L"LoginWait_C.bmp");
    ASSERT_TRUE(IsLiveBitmap(first));
    ASSERT_TRUE(LoadSplashBitmaps(temp.Path(), store));
    HBITMAP second = store.Find(L"LoginWait_C.bmp");
    EXPECT_TRUE(IsLiveBitmap(second));
    if (second != first) {
        EXPECT_FALSE(IsLiveBitmap(first));
    }
}

TEST_F(SkinBitmapsTest, ReleaseKeepsNamesWithNullHandles)
{
    ASSERT_TRUE(LoadSplashBitmaps(temp.Path(), store));
    ASSERT_TRUE(LoadSkinBitmaps(temp.Path(), store));
    HBITMAP bitmap = store.Find(L"button.bmp");
    ASSERT_TRUE(IsLiveBitmap(bitmap));
    ReleaseSkinBitmaps(store);
    EXPECT_EQ(Names(), (std::set<CString>{L"", L"LoginWait_C.bmp", L"button.bmp", L"x.bmp.bak"}));
    for (const auto& [name, handle] : store.bitmaps)
        EXPECT_EQ(handle, nullptr);
    EXPECT_FALSE(IsLiveBitmap(bitmap));
    EXPECT_EQ(store.Find(L"LoginWait_C.bmp"), nullptr) << "not looked up before the release, nor decoded after it";
}

// The skin tools' uncompressed bitmaps are read and decoded at the first use of their pixels,
// from the pack file kept open: the size known before, the same pixels as a decoding at load, and
// the pack deleted meanwhile (to be rebuilt at the next start) takes nothing away.
TEST_F(SkinBitmapsTest, AnEntryDecodedAtTheFirstUseOfItsPixelsIsTheBitmapTheFileHolds)
{
    {
        SkinBitmapStore folders;
        ASSERT_TRUE(LoadSplashBitmaps(temp.Path(), folders));
        ASSERT_TRUE(LoadSkinBitmaps(temp.Path(), folders));
        WritePendingPacks(folders);
    }
    ASSERT_TRUE(LoadBitmapPack(store, temp.Path() + L"LoginWait.ini"));
    ASSERT_TRUE(LoadBitmapPack(store, temp.Path() + L"Bmp.ini"));
    EXPECT_TRUE(IsLiveBitmap(store.Find(L"button.bmp"))) << "a 16-bit one with bit fields is decoded at load";
    ASSERT_TRUE(std::filesystem::remove(temp.Native("LoginWait.ini")));

    HBITMAP bitmap = store.Find(L"LoginWait_C.bmp");
    ASSERT_TRUE(IsLiveBitmap(bitmap));
    EXPECT_EQ(store.Find(L"LoginWait_C.bmp"), bitmap);
    BITMAP size{};
    ASSERT_TRUE(GetObject(bitmap, sizeof(size), &size));
    EXPECT_EQ(std::pair(size.bmWidth, size.bmHeight), std::pair(3, 2));
    CxImage file;
    ASSERT_TRUE(file.Load(temp.Path() + L"LoginWait\\LoginWait_C.bmp", CXIMAGE_FORMAT_BMP));
    HBITMAP expected = file.MakeBitmap(nullptr);
    EXPECT_EQ(Pixels(bitmap), Pixels(expected));
    EXPECT_EQ(Pixels(bitmap).size(), 6u);
    DeleteObject(expected);
}

TEST_F(SkinBitmapsTest, MissingFoldersGiveEmptyPacksAndUnreadableFilesEmptyEntries)
{
    TempFolder empty("-empty");
    EXPECT_TRUE(LoadSplashBitmaps(empty.Path(), store));
    EXPECT_TRUE(store.bitmaps.empty());

    ASSERT_TRUE(PackBitmapFiles(temp.Path() + L"Some.ini", {L"button.bmp", L"", L"gone.bmp"}, temp.Path(), L"bmp\\"));
    EXPECT_EQ(PackNames(temp.Path() + L"Some.ini"), (std::vector<std::string>{"", "", "button.bmp"}));
    EXPECT_FALSE(PackBitmapFiles(temp.Path() + L"no\\such\\Some.ini", {}, temp.Path(), L"bmp\\"));
    EXPECT_FALSE(LoadBitmapPack(store, temp.Path() + L"no-such.ini"));
}

// The skin folder loaded into a store of its own and then taken leaves the map, and the packs to
// write, as loading it after the splash's folder does: a name both folders hold keeps the skin
// folder's bitmap and the splash folder's one is released.
TEST_F(SkinBitmapsTest, AFolderLoadedApartAndTakenIsTheFolderLoadedAfter)
{
    std::filesystem::copy_file(temp.Native("bmp/button.bmp"), temp.Native("LoginWait/button.bmp"));
    ASSERT_TRUE(LoadSplashBitmaps(temp.Path(), store));
    HBITMAP splashButton = store.Find(L"button.bmp");
    ASSERT_TRUE(IsLiveBitmap(splashButton));
    HBITMAP skinButton = nullptr;
    {
        SkinBitmapStore skin;
        ASSERT_TRUE(LoadSkinBitmaps(temp.Path(), skin));
        skinButton = skin.Find(L"button.bmp");
        TakeSkinBitmaps(store, skin);
        EXPECT_TRUE(skin.bitmaps.empty());
    }
    EXPECT_EQ(store.Find(L"button.bmp"), skinButton);
    EXPECT_TRUE(IsLiveBitmap(skinButton)) << "kept although the store it was loaded into is gone";
    EXPECT_FALSE(IsLiveBitmap(splashButton));
    EXPECT_TRUE(IsLiveBitmap(store.Find(L"LoginWait_C.bmp")));

    SkinBitmapStore sequential;
    ASSERT_TRUE(LoadSplashBitmaps(temp.Path(), sequential));
    ASSERT_TRUE(LoadSkinBitmaps(temp.Path(), sequential));
    std::set<CString> expected;
    for (const auto& [name, bitmap] : sequential.bitmaps)
        expected.insert(name);
    EXPECT_EQ(Names(), expected);

    WritePendingPacks(store);
    WaitForPendingPacks(store);
    EXPECT_EQ(PackNames(temp.Path() + L"LoginWait.ini"),
              (std::vector<std::string>{"", "LoginWait_C.bmp", "button.bmp"}));
    EXPECT_EQ(PackNames(temp.Path() + L"Bmp.ini"), (std::vector<std::string>{"button.bmp", "x.bmp.bak"}));
}

// The names come from the folder's walk, but a list given in another letter case still finds
// its files, as a pack built from the same list would.
TEST_F(SkinBitmapsTest, ListedNamesAreFoundAsSpelledOrWithoutCase)
{
    const std::vector<CString> names{L"LoginWait_C.bmp", L"loginwait_c.BMP", L"gone.bmp"};
    LoadBitmapFiles(store, names, temp.Path(), L"LoginWait\\", temp.Path() + L"LoginWait.ini");
    EXPECT_EQ(Names(), (std::set<CString>{L"", L"LoginWait_C.bmp", L"loginwait_c.BMP"}));
    for (const wchar_t* name : {L"LoginWait_C.bmp", L"loginwait_c.BMP"}) {
        SCOPED_TRACE(WideToUtf8(name));
        HBITMAP bitmap = store.Find(name);
        ASSERT_TRUE(IsLiveBitmap(bitmap));
        BITMAP size{};
        ASSERT_TRUE(GetObject(bitmap, sizeof(size), &size));
        EXPECT_EQ(std::pair(size.bmWidth, size.bmHeight), std::pair(3, 2));
        EXPECT_EQ(Pixels(bitmap).size(), 6u);
    }
}

// The folder's files are only listed at the load; a name looked up first on several threads at once
// (the start's threads take skin bitmaps beside the windows) has its file read once and gives each
// of them the same bitmap.
TEST_F(SkinBitmapsTest, ANameLookedUpBeforeItsFileIsReadGivesOneBitmapToEveryThread)
{
    ASSERT_TRUE(LoadSplashBitmaps(temp.Path(), store));
    ASSERT_TRUE(LoadSkinBitmaps(temp.Path(), store));
    ASSERT_EQ(store.unread.count(L"button.bmp"), 1u) << "not read at the load";
    const std::vector<CString> names{L"button.bmp", L"LoginWait_C.bmp", L"x.bmp.bak", L"button.bmp"};
    std::vector<std::vector<HBITMAP>> found(4);
    {
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < found.size(); ++t)
            threads.emplace_back([&, t] {
                for (std::size_t i = 0; i < names.size(); ++i)
                    found[t].push_back(store.Find(names[(i + t) % names.size()]));
            });
    }
    for (std::size_t t = 0; t < found.size(); ++t)
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(found[t][i], store.Find(names[(i + t) % names.size()])) << t << " " << i;
    EXPECT_TRUE(IsLiveBitmap(store.Find(L"button.bmp")));
    EXPECT_TRUE(IsLiveBitmap(store.Find(L"LoginWait_C.bmp")));
    EXPECT_EQ(store.Find(L"x.bmp.bak"), nullptr);
    EXPECT_EQ(store.unread.count(L"button.bmp"), 0u) << "read once, by the first look-up";
}

// A file listed at the load is read as it is at the first look-up of its name; one that is damaged
// by then is named in the log at that look-up, once.
TEST_F(SkinBitmapsTest, AFolderFileIsReadAsItIsAtTheFirstLookUpOfItsName)
{
    const std::string smallBitmap = temp.Read("LoginWait/LoginWait_C.bmp");
    const struct {
        const char* what;
        std::function<void(const TempFolder&)> change;
        std::pair<int, int> size;  // {0, 0}: no bitmap
        bool logged;
    } cases[] = {
        {"unchanged", [](const TempFolder&) {}, {2, 1}, false},
        {"gone", [](const TempFolder& t) { std::filesystem::remove(t.Native("bmp/button.bmp")); }, {0, 0}, false},
        {"not a bitmap any more", [](const TempFolder& t) { t.Write("bmp/button.bmp", "BMxyz"); }, {0, 0}, true},
        {"another bitmap", [&](const TempFolder& t) { t.Write("bmp/button.bmp", smallBitmap); }, {3, 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder(std::string("-") + std::to_string(&c - cases));
        std::filesystem::copy(std::string(VELA_FIXTURES) + "/skin", folder.root,
                              std::filesystem::copy_options::recursive);
        SkinBitmapStore loaded;
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(LoadSkinBitmaps(folder.Path(), loaded));
        c.change(folder);
        HBITMAP bitmap = loaded.Find(L"button.bmp");
        EXPECT_EQ(loaded.Find(L"button.bmp"), bitmap);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded.bitmaps.count(L"button.bmp"), 1u) << "the name keeps its place";
        BITMAP size{};
        if (bitmap != nullptr) {
            ASSERT_TRUE(GetObject(bitmap, sizeof(size), &size));
        }
        EXPECT_EQ(std::pair(size.bmWidth, size.bmHeight), c.size);
        const std::string line = "cannot parse button.bmp in " + WideToUtf8(folder.Path().GetString()) + "Bmp.ini\n";
        const auto at = log.find(line);
        EXPECT_EQ(at != std::string::npos, c.logged) << log;
        if (at != std::string::npos) {
            EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "named once";
        }
    }
}

// A name neither folder's file was read for yet is read from the folder that gave it last, as
// the bitmap it would have held had both folders been read at their loads.
TEST_F(SkinBitmapsTest, ANameTakenUnreadIsReadFromTheFolderLoadedAfter)
{
    std::filesystem::copy_file(temp.Native("LoginWait/LoginWait_C.bmp"), temp.Native("LoginWait/button.bmp"));
    std::filesystem::copy_file(temp.Native("bmp/button.bmp"), temp.Native("LoginWait/other.bmp"));
    ASSERT_TRUE(LoadSplashBitmaps(temp.Path(), store));
    {
        SkinBitmapStore skin;
        ASSERT_TRUE(LoadSkinBitmaps(temp.Path(), skin));
        ASSERT_EQ(skin.unread.count(L"button.bmp"), 1u);
        TakeSkinBitmaps(store, skin);
        EXPECT_TRUE(skin.unread.empty());
    }
    const struct {
        const wchar_t* name;
        std::pair<int, int> size;
    } cases[] = {{L"button.bmp", {2, 1}}, {L"LoginWait_C.bmp", {3, 2}}, {L"other.bmp", {2, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.name));
        HBITMAP bitmap = store.Find(c.name);
        ASSERT_TRUE(IsLiveBitmap(bitmap));
        BITMAP size{};
        ASSERT_TRUE(GetObject(bitmap, sizeof(size), &size));
        EXPECT_EQ(std::pair(size.bmWidth, size.bmHeight), c.size);
    }
}

// The next start reads the pack, so it must not depend on which names this one looked up: the
// same bytes as the pack of the folder's walk, whatever was read of the folder before it.
TEST_F(SkinBitmapsTest, ThePackWrittenDoesNotDependOnTheNamesLookedUpBefore)
{
    SkinBitmapStore walk;
    FindBitmapFiles(walk, temp.Path() + L"bmp");
    ASSERT_TRUE(PackBitmapFiles(temp.Path() + L"Walk.ini", walk.collectedFiles, temp.Path(), L"bmp\\"));
    const std::string expected = temp.Read("Walk.ini");
    ASSERT_FALSE(expected.empty());

    for (const bool lookUp : {false, true}) {
        SCOPED_TRACE(lookUp ? "every name looked up" : "no name looked up");
        std::filesystem::remove(temp.Native("Bmp.ini"));
        SkinBitmapStore loaded;
        ASSERT_TRUE(LoadSkinBitmaps(temp.Path(), loaded));
        if (lookUp)
            for (const CString& name : walk.collectedFiles)
                loaded.Find(name);
        WritePendingPacks(loaded);
        WaitForPendingPacks(loaded);
        EXPECT_EQ(temp.Read("Bmp.ini"), expected);
    }
}
