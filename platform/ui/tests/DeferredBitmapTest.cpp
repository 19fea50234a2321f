#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A 32-bit bitmap whose pixel (x, y) is the colour RGB(x, y, 7).
HBITMAP MakeGradient(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<vela::ui::Pixel*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * width + x] = vela::ui::PixelFromColorRef(RGB(x, y, 7));
    return bitmap;
}

COLORREF PixelOf(HBITMAP bitmap, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF colour = old != nullptr ? GetPixel(dc, x, y) : CLR_INVALID;
    SelectObject(dc, old);
    DeleteDC(dc);
    return colour;
}

SIZE SizeOf(HBITMAP bitmap)
{
    BITMAP info{};
    GetObject(bitmap, sizeof(info), &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

// A 4 x 3 gradient made when first used, counting how often it was made.
struct Sheet {
    Sheet()
    {
        bitmap = CreateDeferredBitmap(4, 3, [this] {
            ++made;
            return MakeGradient(4, 3);
        });
    }
    ~Sheet() { DeleteObject(bitmap); }
    std::atomic<int> made{0};
    HBITMAP bitmap = nullptr;
};

TEST(DeferredBitmap, IsMadeOnceAtTheFirstUseOfItsPixelsAndKnowsItsSizeBefore)
{
    Sheet sheet;
    ASSERT_NE(sheet.bitmap, nullptr);
    EXPECT_EQ(SizeOf(sheet.bitmap).cx, 4);
    EXPECT_EQ(SizeOf(sheet.bitmap).cy, 3);
    EXPECT_EQ(sheet.made, 0) << "its size is no use of its pixels";

    EXPECT_EQ(PixelOf(sheet.bitmap, 3, 2), RGB(3, 2, 7));
    EXPECT_EQ(PixelOf(sheet.bitmap, 1, 0), RGB(1, 0, 7));
    EXPECT_EQ(sheet.made, 1);

    // Once made it is an ordinary bitmap: drawn on, it keeps what was drawn.
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, sheet.bitmap);
    SetPixel(dc, 0, 0, RGB(200, 100, 50));
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_EQ(PixelOf(sheet.bitmap, 0, 0), RGB(200, 100, 50));
    EXPECT_EQ(sheet.made, 1);
}

TEST(DeferredBitmap, WhatCannotBeMadeIsBlackOfTheGivenSize)
{
    struct Case {
        const char* what;
        std::function<HBITMAP()> make;
    };
    const Case cases[] = {
        {"nothing made", [] { return HBITMAP{}; }},
        {"another size", [] { return MakeGradient(2, 2); }},
        {"monochrome", [] { return CreateBitmap(4, 3, 1, 1, nullptr); }},
    };
    for (const Case& c : cases) {
        HBITMAP bitmap = CreateDeferredBitmap(4, 3, c.make);
        EXPECT_EQ(PixelOf(bitmap, 3, 2), RGB(0, 0, 0)) << c.what;
        EXPECT_EQ(SizeOf(bitmap).cx, 4) << c.what;
        EXPECT_EQ(SizeOf(bitmap).cy, 3) << c.what;
        DeleteObject(bitmap);
    }
    EXPECT_EQ(CreateDeferredBitmap(0, 3, [] { return MakeGradient(1, 1); }), nullptr);
    EXPECT_EQ(CreateDeferredBitmap(4, 3, nullptr), nullptr);
}

// Copies of a sheet that waits wait with it, and hold the sheet's pixels as made whichever of them
// is used first, also when the sheet is drawn on before a copy is used, or deleted.
TEST(DeferredBitmap, CopiesOfAWaitingSheetHoldItsPixelsAsMadeWhateverIsUsedFirst)
{
    for (const bool sheetFirst : {false, true}) {
        Sheet sheet;
        HBITMAP part = CopyBitmapPart(sheet.bitmap, RECT{1, 1, 3, 3});
        HBITMAP beyond = CopyBitmapPart(sheet.bitmap, RECT{2, 1, 6, 2});
        HBITMAP ofPart = CopyBitmapPart(part, RECT{1, 0, 2, 2});
        EXPECT_EQ(SizeOf(beyond).cx, 4);
        EXPECT_EQ(sheet.made, 0) << "copying waits with the sheet";

        if (sheetFirst) {
            HDC dc = CreateCompatibleDC(nullptr);
            const HGDIOBJ old = SelectObject(dc, sheet.bitmap);
            RECT all{0, 0, 4, 3};
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        DeleteObject(sheet.bitmap);
        sheet.bitmap = nullptr;

        EXPECT_EQ(PixelOf(ofPart, 0, 1), RGB(2, 2, 7)) << sheetFirst;
        EXPECT_EQ(PixelOf(part, 0, 0), RGB(1, 1, 7)) << sheetFirst;
        EXPECT_EQ(PixelOf(part, 1, 1), RGB(2, 2, 7)) << sheetFirst;
        EXPECT_EQ(PixelOf(beyond, 1, 0), RGB(3, 1, 7)) << sheetFirst;
        EXPECT_EQ(PixelOf(beyond, 2, 0), RGB(0, 0, 0)) << "outside the sheet is black";
        EXPECT_EQ(sheet.made, 1);
        for (HBITMAP copy : {part, beyond, ofPart})
            DeleteObject(copy);
    }
}

TEST(DeferredBitmap, ACopyOfABitmapWithItsPixelsIsTakenAtOnce)
{
    HBITMAP source = MakeGradient(4, 3);
    HBITMAP copy = CopyBitmapPart(source, RECT{1, 0, 3, 2});
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, source);
    SetPixel(dc, 1, 0, RGB(255, 255, 255));
    // A bitmap selected into a DC can be copied as well.
    HBITMAP whileSelected = CopyBitmapPart(source, RECT{1, 0, 2, 1});
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_EQ(PixelOf(copy, 0, 0), RGB(1, 0, 7));
    EXPECT_EQ(PixelOf(whileSelected, 0, 0), RGB(255, 255, 255));
    HBITMAP empty = CopyBitmapPart(source, RECT{2, 2, 2, 2});
    EXPECT_EQ(SizeOf(empty).cx, 1) << "an empty part gives what CreateCompatibleBitmap gives";
    EXPECT_EQ(CopyBitmapPart(nullptr, RECT{0, 0, 1, 1}), nullptr);
    for (HBITMAP b : {source, copy, whileSelected, empty})
        DeleteObject(b);
}

COLORREF BitsPixelOf(HBITMAP bitmap, int x, int y)
{
    const SIZE size = SizeOf(bitmap);
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(size.cx) * size.cy);
    if (GetBitmapBits(bitmap, static_cast<LONG>(bits.size() * 4), bits.data()) != static_cast<LONG>(bits.size() * 4))
        return CLR_INVALID;
    const std::uint32_t p = bits[static_cast<std::size_t>(y) * size.cx + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// Half the threads read copies, half the sheet's own bits (a bitmap is selected into one DC at a
// time, so reading the sheet through DCs of its own is the next test's).
TEST(DeferredBitmap, ThreadsUsingItAtOnceMakeItOnce)
{
    Sheet sheet;
    std::vector<HBITMAP> copies;
    for (int i = 0; i < 4; ++i)
        copies.push_back(CopyBitmapPart(sheet.bitmap, RECT{i, 0, i + 1, 3}));
    std::vector<std::thread> threads;
    std::atomic<int> right{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            const int i = t % 4;
            if ((t < 4 ? PixelOf(copies[i], 0, 2) : BitsPixelOf(sheet.bitmap, i, 2)) == RGB(i, 2, 7))
                ++right;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(right, 8);
    EXPECT_EQ(sheet.made, 1);
    for (HBITMAP copy : copies)
        DeleteObject(copy);
}

// One thread reads a picture while another copies a part of it: the part shares the picture's
// pixels, which changes who keeps them. To a reader that is no write: it needs no lock of its
// caller's. The reader reads again and again until the part is made; the picture is large, as a
// skin's background is, so that the copy falls within a reading. The flags the threads wait on are
// relaxed: they order nothing of theirs.
TEST(DeferredBitmap, ReadingItWhileAPartOfItIsCopiedElsewhere)
{
    constexpr int width = 640, height = 480;
    struct Reader {
        const char* what;
        std::function<bool(HBITMAP)> reads;  // true when it read the picture as made
    };
    // Each reading is the whole of an iteration of the reader's, so that the copy falls within one.
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height);
    const auto atThreeTwo = [&bits] { return vela::ui::ColorRefFromPixel(bits[2 * width + 3]) == RGB(3, 2, 7); };
    const LONG size = static_cast<LONG>(bits.size() * 4);
    const Reader readers[] = {
        {"GetBitmapBits", [&](HBITMAP b) { return GetBitmapBits(b, size, bits.data()) == size && atThreeTwo(); }},
        {"GetDIBits",
         [&](HBITMAP b) {
             BITMAPINFO info{};
             info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
             info.bmiHeader.biWidth = width;
             info.bmiHeader.biHeight = -height;
             info.bmiHeader.biPlanes = 1;
             info.bmiHeader.biBitCount = 32;
             return GetDIBits(nullptr, b, 0, height, bits.data(), &info, DIB_RGB_COLORS) == height && atThreeTwo();
         }},
        {"CreatePatternBrush",
         [](HBITMAP b) {
             HBRUSH brush = CreatePatternBrush(b);
             return brush != nullptr && DeleteObject(brush);
         }},
        {"CopyImage",
         [](HBITMAP b) {
             HANDLE copy = CopyImage(b, IMAGE_BITMAP, width / 2, height / 2, 0);
             return copy != nullptr && DeleteObject(copy);
         }},
    };
    for (const Reader& r : readers)
        for (int round = 0; round < 20; ++round) {
            HBITMAP picture = CreateDeferredBitmap(width, height, [] { return MakeGradient(width, height); });
            std::atomic<bool> readOnce{false};
            std::atomic<bool> partMade{false};
            bool readRight = true;
            std::thread reader([&] {
                do {
                    readRight = r.reads(picture) && readRight;
                    readOnce.store(true, std::memory_order_relaxed);
                } while (!partMade.load(std::memory_order_relaxed));
            });
            while (!readOnce.load(std::memory_order_relaxed)) {
            }
            HBITMAP part = CopyBitmapPart(picture, RECT{1, 1, 3, 3});
            // Made now if the copy waited for the picture.
            const COLORREF partPixel = PixelOf(part, 1, 1);
            partMade.store(true, std::memory_order_relaxed);
            reader.join();
            EXPECT_TRUE(readRight) << r.what;
            EXPECT_EQ(partPixel, RGB(2, 2, 7)) << r.what;
            DeleteObject(part);
            DeleteObject(picture);
        }
}

// Threads racing to select the waiting sheet into DCs of their own: it is made once, and never held
// by two DCs at once (two holders would draw into one bitmap, and the first to let go would free it
// for a third).
TEST(DeferredBitmap, ThreadsRacingToSelectItHoldItInOneDcAtATime)
{
    Sheet sheet;
    std::atomic<int> holders{0};
    std::atomic<int> together{0};
    std::atomic<int> held{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 2000; ++round) {
                HDC dc = CreateCompatibleDC(nullptr);
                const HGDIOBJ old = SelectObject(dc, sheet.bitmap);
                if (old != nullptr) {
                    if (++holders > 1)
                        ++together;
                    ++held;
                    if (GetPixel(dc, 3, 2) != RGB(3, 2, 7))
                        ++wrong;
                    --holders;
                    SelectObject(dc, old);
                }
                DeleteDC(dc);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(together, 0);
    EXPECT_GT(held, 0);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(sheet.made, 1);
}

// While one thread makes a sheet (a picture decoded on a helper thread), others make and copy other
// bitmaps, and copy that very sheet, without waiting for it; only who needs its pixels waits, and
// every copy holds them as made.
TEST(DeferredBitmap, MakingOneDoesNotHoldUpThoseWhoNeedOthers)
{
    std::mutex lock;
    std::condition_variable signal;
    bool othersDone = false;
    bool makingStarted = false;
    bool heldUntilOthersDone = false;
    HBITMAP slow = CreateDeferredBitmap(4, 3, [&] {
        std::unique_lock guard(lock);
        makingStarted = true;
        signal.notify_all();
        // Bounded: a platform that makes others wait for this making fails here instead of hanging.
        heldUntilOthersDone = signal.wait_for(guard, std::chrono::seconds(10), [&] { return othersDone; });
        return MakeGradient(4, 3);
    });
    std::thread maker([&] { PixelOf(slow, 0, 0); });
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(signal.wait_for(guard, std::chrono::seconds(10), [&] { return makingStarted; }));
    }
    // Another thread needing the slow sheet's own pixels waits for them.
    std::atomic<COLORREF> seen{CLR_INVALID};
    std::thread reader([&] { seen = BitsPixelOf(slow, 2, 1); });

    Sheet other;
    EXPECT_EQ(PixelOf(other.bitmap, 3, 2), RGB(3, 2, 7));
    HBITMAP part = CopyBitmapPart(slow, RECT{1, 1, 3, 3});
    HBITMAP ofPart = CopyBitmapPart(part, RECT{1, 0, 2, 2});
    {
        std::lock_guard guard(lock);
        othersDone = true;
    }
    signal.notify_all();
    maker.join();
    reader.join();
    EXPECT_TRUE(heldUntilOthersDone) << "another bitmap or a copy waited for this one's making";
    EXPECT_EQ(seen.load(), RGB(2, 1, 7));
    EXPECT_EQ(PixelOf(part, 1, 1), RGB(2, 2, 7));
    EXPECT_EQ(PixelOf(ofPart, 0, 1), RGB(2, 2, 7));
    for (HBITMAP b : {slow, part, ofPart})
        DeleteObject(b);
}

}  // namespace

namespace {

// A colour bitmap of the gradient whose pixels are its own (not a DIB section's, which a program
// may write through a pointer), as a skin sheet read from a file is.
HBITMAP MakeSheet(int width, int height)
{
    HBITMAP dib = MakeGradient(width, height);
    HBITMAP sheet = CopyBitmapPart(dib, RECT{0, 0, width, height});
    DeleteObject(dib);
    return sheet;
}

// Every pixel of the bitmap equals the gradient's, moved by (dx, dy); the first that does not, else "".
std::string GradientFault(HBITMAP bitmap, int dx, int dy)
{
    const SIZE size = SizeOf(bitmap);
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(size.cx) * size.cy);
    if (GetBitmapBits(bitmap, static_cast<LONG>(bits.size() * 4), bits.data()) != static_cast<LONG>(bits.size() * 4))
        return "unreadable";
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            const std::uint32_t p = bits[static_cast<std::size_t>(y) * size.cx + x] & 0xFFFFFFu;
            if (p != vela::ui::PixelFromColorRef(RGB((x + dx) & 0xFF, (y + dy) & 0xFF, 7)) - 0xFF000000u)
                return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
    return "";
}

void WhitenWith(HBITMAP bitmap, const std::string& how)
{
    const SIZE size = SizeOf(bitmap);
    if (how == "SetBitmapBits") {
        std::vector<std::uint32_t> white(static_cast<std::size_t>(size.cx) * size.cy, 0xFFFFFFFFu);
        SetBitmapBits(bitmap, static_cast<DWORD>(white.size() * 4), white.data());
        return;
    }
    if (how == "SetDIBits") {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        std::vector<std::uint32_t> white(static_cast<std::size_t>(size.cx) * size.cy, 0xFFFFFFFFu);
        SetDIBits(nullptr, bitmap, 0, static_cast<UINT>(size.cy), white.data(), &info, DIB_RGB_COLORS);
        return;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    if (how == "FillRect") {
        RECT all{0, 0, size.cx, size.cy};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    } else if (how == "BitBlt") {
        BitBlt(dc, 0, 0, size.cx, size.cy, nullptr, 0, 0, WHITENESS);
    } else {
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x)
                SetPixel(dc, x, y, RGB(255, 255, 255));
    }
    SelectObject(dc, old);
    DeleteDC(dc);
}

}  // namespace

// Parts of a sheet share its pixels until one of them is written: whichever is written, by any
// way of writing a bitmap, the others keep the pixels they had.
TEST(BitmapPart, WritingOneOfThePicturesSharingPixelsLeavesTheOthers)
{
    for (const std::string how : {"FillRect", "BitBlt", "SetPixel", "SetBitmapBits", "SetDIBits"})
        for (int written = 0; written < 4; ++written) {
            HBITMAP sheet = MakeSheet(64, 48);
            HBITMAP part = CopyBitmapPart(sheet, RECT{10, 5, 30, 25});
            HBITMAP again = CopyBitmapPart(sheet, RECT{10, 5, 30, 25});
            HBITMAP ofPart = CopyBitmapPart(part, RECT{4, 2, 20, 20});
            const HBITMAP all[] = {sheet, part, again, ofPart};
            const POINT at[] = {{0, 0}, {10, 5}, {10, 5}, {14, 7}};
            WhitenWith(all[written], how);
            for (int i = 0; i < 4; ++i) {
                const std::string what = how + ", written " + std::to_string(written) + ", read " + std::to_string(i);
                if (i == written)
                    EXPECT_EQ(BitsPixelOf(all[i], 3, 3), RGB(255, 255, 255)) << what;
                else
                    EXPECT_EQ(GradientFault(all[i], at[i].x, at[i].y), "") << what;
            }
            for (HBITMAP b : all)
                DeleteObject(b);
        }
}

// A part outlives the sheet it came from, and the parts of it outlive it; each can then be drawn on
// without touching the others. The sheet is large enough that its freed pixels leave the process.
TEST(BitmapPart, PartsOutliveTheirSheetAndEachOther)
{
    HBITMAP sheet = MakeSheet(600, 400);
    HBITMAP part = CopyBitmapPart(sheet, RECT{300, 200, 600, 400});
    HBITMAP ofPart = CopyBitmapPart(part, RECT{0, 0, 300, 200});
    DeleteObject(sheet);
    EXPECT_EQ(GradientFault(part, 300, 200), "");
    WhitenWith(part, "FillRect");
    EXPECT_EQ(BitsPixelOf(part, 299, 199), RGB(255, 255, 255));
    DeleteObject(part);
    EXPECT_EQ(GradientFault(ofPart, 300, 200), "");
    WhitenWith(ofPart, "SetPixel");
    EXPECT_EQ(BitsPixelOf(ofPart, 0, 0), RGB(255, 255, 255));
    DeleteObject(ofPart);
}

// A DIB section's pixels are written through a pointer, past any DC: a part of one is its own.
TEST(BitmapPart, APartOfADibSectionIsNotChangedThroughTheSectionsPointer)
{
    HBITMAP dib = MakeGradient(8, 8);
    HBITMAP part = CopyBitmapPart(dib, RECT{2, 2, 6, 6});
    DIBSECTION section{};
    ASSERT_EQ(GetObject(dib, sizeof(section), &section), static_cast<int>(sizeof(section)));
    auto* pixels = static_cast<vela::ui::Pixel*>(section.dsBm.bmBits);
    std::fill(pixels, pixels + 64, vela::ui::PixelFromColorRef(RGB(255, 255, 255)));
    EXPECT_EQ(GradientFault(part, 2, 2), "");
    DeleteObject(part);
    DeleteObject(dib);
}

// A copy of the same size made by CopyImage is a whole part: each keeps its pixels whichever of the
// two is written, and a copy of a bitmap whose pixels wait waits with it. A monochrome bitmap's
// copy stays monochrome, and a copy of another size is scaled.
TEST(BitmapPart, ACopyImageOfTheSameSizeSharesUntilWrittenAndWaitsWithItsSource)
{
    for (const std::string how : {"FillRect", "SetPixel", "SetBitmapBits", "SetDIBits"})
        for (const SIZE asked : {SIZE{0, 0}, SIZE{64, 48}, SIZE{64, 0}})
            for (int written = 0; written < 2; ++written) {
                const std::string what = how + ", asked " + std::to_string(asked.cx) + "x" + std::to_string(asked.cy) +
                                         ", written " + std::to_string(written);
                HBITMAP sheet = MakeSheet(64, 48);
                HBITMAP copy = static_cast<HBITMAP>(CopyImage(sheet, IMAGE_BITMAP, asked.cx, asked.cy, 0));
                ASSERT_NE(copy, nullptr) << what;
                EXPECT_EQ(SizeOf(copy).cx, 64) << what;
                EXPECT_EQ(SizeOf(copy).cy, 48) << what;
                const HBITMAP both[] = {sheet, copy};
                WhitenWith(both[written], how);
                EXPECT_EQ(BitsPixelOf(both[written], 3, 3), RGB(255, 255, 255)) << what;
                EXPECT_EQ(GradientFault(both[1 - written], 0, 0), "") << what;
                DeleteObject(copy);
                DeleteObject(sheet);
            }

    Sheet sheet;
    HBITMAP copy = static_cast<HBITMAP>(CopyImage(sheet.bitmap, IMAGE_BITMAP, 0, 0, 0));
    EXPECT_EQ(sheet.made, 0) << "a copy is no use of the pixels";
    EXPECT_EQ(SizeOf(copy).cx, 4);
    EXPECT_EQ(GradientFault(copy, 0, 0), "");
    EXPECT_EQ(sheet.made, 1);
    EXPECT_EQ(GradientFault(sheet.bitmap, 0, 0), "");
    EXPECT_EQ(sheet.made, 1);
    DeleteObject(copy);

    HBITMAP mono = CreateBitmap(4, 3, 1, 1, nullptr);
    HBITMAP monoCopy = static_cast<HBITMAP>(CopyImage(mono, IMAGE_BITMAP, 0, 0, 0));
    BITMAP info{};
    ASSERT_NE(GetObject(monoCopy, sizeof(info), &info), 0);
    EXPECT_EQ(info.bmBitsPixel, 1);
    DeleteObject(monoCopy);
    DeleteObject(mono);

    HBITMAP large = MakeSheet(64, 48);
    HBITMAP half = static_cast<HBITMAP>(CopyImage(large, IMAGE_BITMAP, 32, 24, 0));
    EXPECT_EQ(SizeOf(half).cx, 32);
    EXPECT_EQ(SizeOf(half).cy, 24);
    DeleteObject(half);
    DeleteObject(large);
}
