/*
 * Damaged or absent display files must be reported on standard error once, however often they are
 * read. Each entry of a table builds a bad file in a temporary folder, puts it through the real
 * loader and returns the message it expects. The single test at the end captures standard error
 * around that call and counts the message in what was written. Most of the repeated reads are
 * there to show that a second attempt adds no second line.
 */
#include "ColorFile.h"
#include "CoreContext.h"
#include "FakeCorvex.h"
#include "InitLanguage.h"
#include "SkinBitmaps.h"
#include "TempFolder.h"

#include "win/Utf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::string Utf8(const CString& text) { return WideToUtf8(text.GetString()); }

// The packs built below start with these bytes, then give for an entry its name length, name, data
// length and data. A name length of 6 covers five characters and the terminating zero.
const std::string kPackMagic("\x73\x64\x2E\x2E", 4);

// Lowest byte first, whatever the machine's own order: 4000 is 0x0FA0 and becomes A0 0F 00 00.
std::string Int32(std::uint32_t value)
{
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                       static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
}

struct Case {
    const char* kind;
    // Reads the damaged file the way the display does and gives the line the log must hold.
    std::function<std::string(TempFolder&)> read;
};

const Case kCases[] = {
    {"colour key that is not red,green,blue",
     [](TempFolder&) {
         ColorFile file("[Tree]\nBack=dark red\n");
         RgbColor colour{};
         ReadRgbFromIni(L"Tree", L"Back", colour);
         ReadRgbFromIni(L"Tree", L"Back", colour);
         return "cannot parse Tree\\Back in " + Utf8(ColorFilePath());
     }},
    {"language file that is missing",
     [](TempFolder& folder) {
         CInitLanguage language;
         language.Init(folder.Path());
         // Set directly, without SelectLanguage. The two keys translated below both need the same
         // absent file, yet only one line may name it.
         language.language = L"Elvish";
         EXPECT_EQ(language.TranslateText(L"Ok"), L"Ok");
         language.TranslateText(L"Cancel");
         return "cannot read " + Utf8(folder.Path()) + "Language\\Elvish.ini";
     }},
    {"host type icon that is not an icon",
     [](TempFolder& folder) {
         folder.Write("Host_DVR.ico", "not an icon at all");
         // Declared before the context that uses it, so it is destroyed after it.
         FakeCorvex corvex;
         CCoreContext context(FakeCorvexLibrary::For(&corvex));
         context.LoadHostTypeIcons(folder.Path(), L"DVR");
         context.LoadHostTypeIcons(folder.Path(), L"DVR");
         return "cannot read " + Utf8(folder.Path()) + "Host_DVR.ico";
     }},
    {"skin pack that is not a pack",
     [](TempFolder& folder) {
         folder.Write("Bmp.ini", "garbage");
         SkinBitmapStore store;
         EXPECT_FALSE(LoadBitmapPack(store, folder.Path() + L"Bmp.ini"));
         LoadBitmapPack(store, folder.Path() + L"Bmp.ini");
         return "cannot read " + Utf8(folder.Path()) + "Bmp.ini";
     }},
    {"skin pack whose entry lengths run past its end",
     [](TempFolder& folder) {
         // The entry announces 4000 bytes but only the two of "BM" follow, so the whole pack
         // counts as unreadable.
         folder.Write("Bmp.ini", kPackMagic + Int32(6) + std::string("a.bmp", 6) + Int32(4000) + "BM");
         SkinBitmapStore store;
         LoadBitmapPack(store, folder.Path() + L"Bmp.ini");
         LoadBitmapPack(store, folder.Path() + L"Bmp.ini");
         return "cannot read " + Utf8(folder.Path()) + "Bmp.ini";
     }},
    {"skin pack entry that is not a bitmap",
     [](TempFolder& folder) {
         // Here the lengths agree, five bytes announced and five present, so the pack itself reads
         // well and the message is "cannot parse" with the entry's name.
         folder.Write("Bmp.ini", kPackMagic + Int32(6) + std::string("b.bmp", 6) + Int32(5) + "BMxyz");
         SkinBitmapStore store;
         LoadBitmapPack(store, folder.Path() + L"Bmp.ini");
         LoadBitmapPack(store, folder.Path() + L"Bmp.ini");
         EXPECT_EQ(store.bitmaps.count(L"b.bmp"), 1u) << "the entry still holds its place";
         return "cannot parse b.bmp in " + Utf8(folder.Path()) + "Bmp.ini";
     }},
    {"skin folder file that is not a bitmap, named at the first look-up of its name",
     [](TempFolder& folder) {
         // Loading the folder still succeeds; the bad bitmap shows only as a null look-up. The
         // expected line names Bmp.ini although the bytes were written under bmp.
         folder.Write("bmp/d.bmp", "BMxyz");
         SkinBitmapStore store;
         EXPECT_TRUE(LoadSkinBitmaps(folder.Path(), store));
         EXPECT_EQ(store.Find(L"d.bmp"), nullptr);
         EXPECT_EQ(store.Find(L"d.bmp"), nullptr);
         return "cannot parse d.bmp in " + Utf8(folder.Path()) + "Bmp.ini";
     }},
    {"skin pack cut short after it was loaded, before its entry was drawn",
     [](TempFolder& folder) {
         // A 2 x 1 24-bit bitmap: decoded when first drawn, from the file as it is then.
         const std::string bitmap = "BM" + Int32(62) + Int32(0) + Int32(54) + Int32(40) + Int32(2) + Int32(1) +
                                    std::string("\x01\x00\x18\x00", 4) + Int32(0) + Int32(8) + Int32(0) + Int32(0) +
                                    Int32(0) + Int32(0) + std::string(8, '\x7F');
         // The 62 bytes are 14 of file header, 40 of bitmap header and 8 of pixels: two pixels of
         // 3 bytes make 6, padded to a multiple of 4.
         folder.Write("Bmp.ini", kPackMagic + Int32(6) + std::string("c.bmp", 6) + Int32(62) + bitmap);
         SkinBitmapStore store;
         EXPECT_TRUE(LoadBitmapPack(store, folder.Path() + L"Bmp.ini"));
         // Only the leading bytes remain, so the pixels are gone by the time they are first
         // wanted. They were 0x7F, so black below cannot come from the file.
         folder.Write("Bmp.ini", kPackMagic);
         HBITMAP entry = store.Find(L"c.bmp");
         EXPECT_NE(entry, nullptr) << "its size is known from the load";
         HDC dc = CreateCompatibleDC(nullptr);
         for (int draw = 0; draw < 2; ++draw) {
             const HGDIOBJ old = SelectObject(dc, entry);
             EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0)) << "what cannot be read is black";
             // The entry has to leave the device context before the next round selects it again
             // and before the context is deleted.
             SelectObject(dc, old);
         }
         DeleteDC(dc);
         return "cannot read " + Utf8(folder.Path()) + "Bmp.ini";
     }},
};

TEST(DisplayFileLog, EachDamagedDisplayFileOrKeyIsNamedOnceOnStandardError)
{
    for (const Case& c : kCases) {
        // The entry's index makes the suffix, -0, -1 and so on. Three entries expect the same
        // "cannot read" line for Bmp.ini, which only the folder tells apart.
        TempFolder folder(std::string("-") + std::to_string(&c - kCases));
        ::testing::internal::CaptureStderr();
        const std::string expected = c.read(folder);
        const std::string log = ::testing::internal::GetCapturedStderr();
        // The prefix and the line end are part of the match, so a longer path does not count.
        // Exactly one rules out both silence and repetition.
        EXPECT_EQ(Occurrences(log, "OVS200: " + expected + "\n"), 1u) << c.kind << "\nlog:\n" << log;
    }
}

} // namespace
