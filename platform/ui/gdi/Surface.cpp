#include "gdi/Surface.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace vela::ui {
namespace {

// Cuts rect to [0,w)x[0,h).
RECT ClipTo(const RECT& r, int w, int h)
{
    return RECT{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, w),
                std::min<LONG>(r.bottom, h)};
}

// Puts the pages from..to (page-aligned) in for writing in one call to the system, their contents
// as they are: a first write a page took about twenty times as long on a virtual machine. False
// where the kernel refuses the advice.
bool PutPagesIn(std::uintptr_t from, std::uintptr_t to)
{
    return to > from && ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0;
}

// The memory of the last mapped surface let go of, kept for the next one that fits it: a window
// made as another goes (the login dialog after the splash) then draws on pages the system has
// already put in, instead of meeting a first write to each, which is dear on some machines. One
// region of bounded size, so that little is held for nothing.
class SpareRegion {
public:
    static constexpr std::size_t kLimit = std::size_t(4) << 20;

    // The region when it holds at least bytes and no more than twice that, cleared to 0 over bytes.
    void* Take(std::size_t bytes, std::size_t& size)
    {
        void* taken = nullptr;
        {
            std::lock_guard guard(lock_);
            if (region_ == nullptr || bytes > size_ || bytes * 2 < size_)
                return nullptr;
            taken = std::exchange(region_, nullptr);
            size = std::exchange(size_, 0);
        }
        std::memset(taken, 0, bytes);
        return taken;
    }
    // Keeps the region in place of the one kept before, or gives it back to the system.
    void Give(void* region, std::size_t size)
    {
        if (size <= kLimit) {
            std::lock_guard guard(lock_);
            std::swap(region, region_);
            std::swap(size, size_);
        }
        if (region != nullptr)
            ::munmap(region, size);
    }

private:
    std::mutex lock_;
    void* region_ = nullptr;  // guarded by lock_
    std::size_t size_ = 0;    // guarded by lock_
};

// Never destroyed: surfaces may be let go of while the program's statics are.
SpareRegion& Spare()
{
    static auto* spare = new SpareRegion;
    return *spare;
}

} // namespace

void FreePixels::operator()(Pixel* pixels) const { std::free(pixels); }

Surface::Surface(int width, int height) { Resize(width, height); }

Surface::Surface(int width, int height, Pixel* firstRow, std::ptrdiff_t strideInPixels, std::shared_ptr<void> keep)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), stride_(strideInPixels), first_(firstRow),
      keep_(std::move(keep))
{
}

Surface::Surface(const Surface& other) { *this = other; }

Surface& Surface::operator=(const Surface& other)
{
    if (this == &other)
        return *this;
    Resize(other.width_, other.height_);
    for (int y = 0; y < height_; ++y)
        std::memcpy(Row(y), other.Row(y), sizeof(Pixel) * width_);
    return *this;
}

Surface Surface::Mapped(int width, int height, bool pagesAtOnce)
{
    Surface surface;
    surface.width_ = std::max(width, 0);
    surface.height_ = std::max(height, 0);
    surface.stride_ = surface.width_;
    const std::size_t bytes = static_cast<std::size_t>(surface.width_) * surface.height_ * sizeof(Pixel);
    if (bytes == 0)
        return surface;
    // Put in at once, the pages are large ones where the system has them: the pixels then start on a
    // large page's edge and end in a whole one, which takes up to two large pages more.
    constexpr std::size_t kLargePage = std::size_t(2) << 20;
    const std::size_t whole = (bytes + kLargePage - 1) & ~(kLargePage - 1);
    std::size_t mapped = pagesAtOnce ? whole + kLargePage : bytes;
    void* region = pagesAtOnce ? nullptr : Spare().Take(bytes, mapped);
    if (region == nullptr) {
        region = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (region == MAP_FAILED)
            throw std::bad_alloc();
    }
    void* pages = region;
    if (pagesAtOnce) {
        const auto at = (reinterpret_cast<std::uintptr_t>(region) + kLargePage - 1) & ~(kLargePage - 1);
        pages = reinterpret_cast<void*>(at);
        // Advice an older kernel refuses: the pages then come as they are first written.
        ::madvise(pages, whole, MADV_HUGEPAGE);
        ::madvise(pages, whole, MADV_POPULATE_WRITE);
    }
    // Kept rather than owned: a thread putting the pages in (PagesWriter) holds them too.
    // Large pages are mapped for one surface's layout; other regions may serve the next surface.
    auto release = [region, mapped, pagesAtOnce] {
        if (pagesAtOnce)
            ::munmap(region, mapped);
        else
            Spare().Give(region, mapped);
    };
    try {
        surface.keep_ = std::shared_ptr<void>(pages, [release](void*) { release(); });
    } catch (...) {
        release();
        throw;
    }
    surface.first_ = static_cast<Pixel*>(pages);
    return surface;
}

std::function<void()> Surface::PagesWriter() const
{
    if (!keep_ || IsEmpty() || stride_ < width_)
        return {};
    const auto first = reinterpret_cast<std::uintptr_t>(first_);
    const std::uintptr_t end = first + (static_cast<std::size_t>(height_ - 1) * stride_ + width_) * sizeof(Pixel);
    return [keep = keep_, first, end] {
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        if (PutPagesIn(first / page * page, ((end - 1) / page + 1) * page))
            return;
        // Where the kernel refuses that advice, each page's first pixel is written back as it is,
        // atomically: a drawing on the surface meanwhile would not be lost. A write, not a read:
        // where the system maps a shared zero page for a read, the first drawing would still wait
        // for a page of its own.
        for (std::uintptr_t at = first; at < end; at = (at / page + 1) * page) {
            std::atomic_ref<Pixel> pixel(*reinterpret_cast<Pixel*>(at));
            Pixel seen = pixel.load(std::memory_order_relaxed);
            pixel.compare_exchange_strong(seen, seen, std::memory_order_relaxed);
        }
    };
}

void Surface::Resize(int width, int height, bool pagesAtOnce)
{
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    const std::size_t count = static_cast<std::size_t>(width_) * height_;
    owned_.reset();
    if (count) {
        owned_.reset(static_cast<Pixel*>(std::calloc(count, sizeof(Pixel))));
        if (!owned_)
            throw std::bad_alloc();
        // Only the whole pages inside: the ones at the ends are shared with the heap around.
        constexpr std::size_t kPagesAtOnceFrom = std::size_t(64) << 10;
        if (pagesAtOnce && count * sizeof(Pixel) >= kPagesAtOnceFrom) {
            const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
            const auto at = reinterpret_cast<std::uintptr_t>(owned_.get());
            PutPagesIn((at + page - 1) / page * page, (at + count * sizeof(Pixel)) / page * page);
        }
    }
    keep_.reset();
    first_ = owned_.get();
    stride_ = width_;
}

void Surface::Fill(Pixel pixel) { FillRect(RECT{0, 0, width_, height_}, pixel); }

void Surface::FillRect(const RECT& rect, Pixel pixel)
{
    const RECT r = ClipTo(rect, width_, height_);
    if (r.left >= r.right)
        return;
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(Row(y) + r.left, Row(y) + r.right, pixel);
}

void Surface::Scroll(const RECT& rect, int dx, int dy)
{
    RECT src = ClipTo(rect, width_, height_);
    // Keep only the source pixels whose destination is on the surface too.
    src = ClipTo(RECT{src.left + dx, src.top + dy, src.right + dx, src.bottom + dy}, width_, height_);
    src = {src.left - dx, src.top - dy, src.right - dx, src.bottom - dy};
    if (src.left >= src.right || src.top >= src.bottom)
        return;
    const int w = src.right - src.left;
    auto copyRow = [&](int y) {
        std::memmove(Row(y + dy) + src.left + dx, Row(y) + src.left, sizeof(Pixel) * w);
    };
    if (dy > 0)
        for (int y = src.bottom - 1; y >= src.top; --y)
            copyRow(y);
    else
        for (int y = src.top; y < src.bottom; ++y)
            copyRow(y);
}

void Surface::CopyFrom(const Surface& source, const RECT& srcRect, int x, int y)
{
    RECT s = ClipTo(srcRect, source.width_, source.height_);
    int dx = x + (s.left - srcRect.left), dy = y + (s.top - srcRect.top);
    const RECT d = ClipTo(RECT{dx, dy, dx + (s.right - s.left), dy + (s.bottom - s.top)}, width_, height_);
    s.left += d.left - dx;
    s.top += d.top - dy;
    const int w = d.right - d.left;
    if (w <= 0)
        return;
    for (int row = d.top; row < d.bottom; ++row)
        std::memmove(Row(row) + d.left, source.Row(s.top + row - d.top) + s.left, sizeof(Pixel) * w);
}

void Surface::CopyFromKeyed(const Surface& source, const RECT& srcRect, int x, int y, COLORREF key)
{
    RECT s = ClipTo(srcRect, source.width_, source.height_);
    int dx = x + (s.left - srcRect.left), dy = y + (s.top - srcRect.top);
    const RECT d = ClipTo(RECT{dx, dy, dx + (s.right - s.left), dy + (s.bottom - s.top)}, width_, height_);
    s.left += d.left - dx;
    s.top += d.top - dy;
    const int w = d.right - d.left;
    const Pixel k = PixelFromColorRef(key) & 0xFFFFFF;
    for (int row = d.top; row < d.bottom; ++row) {
        const Pixel* in = source.Row(s.top + row - d.top) + s.left;
        Pixel* out = Row(row) + d.left;
        for (int i = 0; i < w; ++i)
            if ((in[i] & 0xFFFFFF) != k)
                out[i] = in[i];
    }
}

bool Surface::operator==(const Surface& other) const
{
    if (width_ != other.width_ || height_ != other.height_)
        return false;
    for (int y = 0; y < height_; ++y)
        if (std::memcmp(Row(y), other.Row(y), sizeof(Pixel) * width_) != 0)
            return false;
    return true;
}

} // namespace vela::ui
