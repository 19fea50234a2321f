#include "gdi/Paint.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

using namespace vela::ui;

namespace {

constexpr Pixel kOpaque = 0xFF000000u;

// Evaluates a ternary raster operation bitwise: bit i of the op's index is the result for
// pattern, source and destination bits (P<<2 | S<<1 | D) = i.
Pixel Rop3(BYTE index, Pixel p, Pixel s, Pixel d)
{
    Pixel r = 0;
    for (int i = 0; i < 8; ++i)
        if ((index >> i) & 1)
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r | kOpaque;
}

bool UsesSource(DWORD rop)
{
    const BYTE i = static_cast<BYTE>(rop >> 16);
    return ((i >> 2) & 0x33) != (i & 0x33);
}

bool UsesPattern(DWORD rop)
{
    const BYTE i = static_cast<BYTE>(rop >> 16);
    return ((i >> 4) & 0x0F) != (i & 0x0F);
}

// How source pixels turn into destination pixels between monochrome and colour bitmaps.
struct Conversion {
    enum class Kind { None, MonoToColour, ColourToMono } kind = Kind::None;
    Pixel fore = 0, back = 0; // mono to colour: black bits take fore, white bits back
    Pixel key = 0;            // colour to mono: the source DC's background colour turns white

    Conversion(const DcObject& dst, const DcObject* src)
    {
        if (!src)
            return;
        if (src->IsMono() && !dst.IsMono()) {
            kind = Kind::MonoToColour;
            fore = PixelFromColorRef(dst.state.textColor);
            back = PixelFromColorRef(dst.state.bkColor);
        } else if (!src->IsMono() && dst.IsMono()) {
            kind = Kind::ColourToMono;
            key = PixelFromColorRef(src->state.bkColor) & 0xFFFFFF;
        }
    }
    Pixel operator()(Pixel s) const
    {
        switch (kind) {
        case Kind::MonoToColour:
            return (s & 0xFFFFFF) ? back : fore;
        case Kind::ColourToMono:
            return (s & 0xFFFFFF) == key ? 0xFFFFFFFFu : kOpaque;
        default:
            return s;
        }
    }
};

// The brush pixel at a surface position, for raster ops with a pattern.
struct PatternSource {
    const DcObject& dc;
    const BrushObject& brush;
    Pixel solid;
    bool isSolid;
    PatternSource(const DcObject& d, const BrushObject& b)
        : dc(d), brush(b), solid(DcPixel(d, BrushColor(d, b))), isSolid(b.style == BS_SOLID || b.style == BS_NULL)
    {
    }
    Pixel At(int x, int y) const
    {
        if (isSolid || !brush.pattern)
            return solid;
        const Surface& pat = *brush.pattern;
        auto mod = [](int a, int m) {
            const int r = a % m;
            return r < 0 ? r + m : r;
        };
        Pixel p = pat.At(mod(x - dc.deviceOrigin.x - dc.state.brushOrg.x, pat.Width()),
                         mod(y - dc.deviceOrigin.y - dc.state.brushOrg.y, pat.Height()));
        if (brush.monoPattern)
            p = (p & 0xFFFFFF) ? PixelFromColorRef(dc.state.bkColor) : PixelFromColorRef(dc.state.textColor);
        return p;
    }
};

// Normalises a rectangle given by origin and signed size; reports whether it was mirrored.
RECT SignedRect(int x, int y, int w, int h, bool& flipX, bool& flipY)
{
    flipX = w < 0;
    flipY = h < 0;
    return RECT{flipX ? x + w + 1 : x, flipY ? y + h + 1 : y, flipX ? x + 1 : x + w, flipY ? y + 1 : y + h};
}

// Source x of every destination column of a stretch, -1 where it falls outside the source.
std::vector<int> ColumnMap(int dstLeft, int dstWidth, int srcLeft, int srcWidth, int clipLeft, int clipRight,
                           bool mirror, int srcLimit)
{
    std::vector<int> map(static_cast<std::size_t>(clipRight - clipLeft));
    for (int x = clipLeft; x < clipRight; ++x) {
        const std::int64_t offset = x - dstLeft;
        std::int64_t sx = ((2 * offset + 1) * srcWidth) / (2 * static_cast<std::int64_t>(dstWidth));
        if (mirror)
            sx = srcWidth - 1 - sx;
        sx += srcLeft;
        map[x - clipLeft] = (sx < 0 || sx >= srcLimit) ? -1 : static_cast<int>(sx);
    }
    return map;
}

// One destination row of a stretched or plain blit, written through the raster op.
void WriteRow(Pixel* dst, const Pixel* src, int count, DWORD rop, const Conversion& convert,
              const PatternSource* pattern, int x, int y, bool destMono)
{
    const BYTE index = static_cast<BYTE>(rop >> 16);
    if (rop == SRCCOPY && convert.kind == Conversion::Kind::None && !destMono) {
        std::memmove(dst, src, sizeof(Pixel) * count);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const Pixel s = src ? convert(src[i]) : 0;
        Pixel r;
        switch (rop) {
        case SRCCOPY: r = s; break;
        case SRCAND: r = (s & dst[i]) | kOpaque; break;
        case SRCPAINT: r = (s | dst[i]) | kOpaque; break;
        case SRCINVERT: r = (s ^ dst[i]) | kOpaque; break;
        default: r = Rop3(index, pattern ? pattern->At(x + i, y) : 0, s, dst[i]); break;
        }
        dst[i] = destMono ? ToMono(r) : r;
    }
}

struct BlitArgs {
    DcObject& dst;
    const DcObject* src;
    RECT dstRect; // surface coordinates, normalised
    bool flipX, flipY;
    RECT srcRect; // source surface coordinates, normalised
};

// Walks every clipped destination row with its source row and the source column of each pixel.
template <class RowFn>
void ForEachStretchedRow(const BlitArgs& a, RowFn&& fn)
{
    const int dw = a.dstRect.right - a.dstRect.left, dh = a.dstRect.bottom - a.dstRect.top;
    const int sw = a.srcRect.right - a.srcRect.left, sh = a.srcRect.bottom - a.srcRect.top;
    const int srcW = a.src ? a.src->target->Width() : 0, srcH = a.src ? a.src->target->Height() : 0;
    a.dst.clip.ForEachRectIn(a.dstRect, [&](const RECT& r) {
        const auto columns = ColumnMap(a.dstRect.left, dw, a.srcRect.left, sw, r.left, r.right, a.flipX, srcW);
        for (int y = r.top; y < r.bottom; ++y) {
            std::int64_t sy = ((2 * std::int64_t(y - a.dstRect.top) + 1) * sh) / (2 * std::int64_t(dh));
            if (a.flipY)
                sy = sh - 1 - sy;
            sy += a.srcRect.top;
            if (sy < 0 || sy >= srcH)
                continue;
            fn(y, r.left, static_cast<int>(sy), columns);
        }
    });
}

// How far ahead of the pixels being read the next are asked for: the source rows do not fit the
// nearer caches, and two rows at once are more streams than the hardware prefetcher keeps ahead of.
constexpr std::size_t kPrefetchPixels = 1024;

// Each output pixel the rounded average (a + b + c + d + 2) / 4 of a 2x2 block of the two rows, every
// channel: a halving shrink, read straight from the source rows (it is bound by reading them). The
// even and odd pixels are gathered apart so that one byte lane holds the same channel of all four
// box pixels; the byte averages the vector units give, avg(avg(a, b), avg(c, d)), round up twice
// and are one too high exactly when a pair's sum was odd and the two pair averages differ in their
// low bit.
void HalveRowsPortable(const Pixel* a, const Pixel* b, Pixel* out, std::size_t count)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi8(1);
    for (; i + 4 <= count; i += 4) {
        _mm_prefetch(reinterpret_cast<const char*>(a + 2 * i + kPrefetchPixels), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(b + 2 * i + kPrefetchPixels), _MM_HINT_T0);
        const __m128 a0 = _mm_loadu_ps(reinterpret_cast<const float*>(a + 2 * i));
        const __m128 a1 = _mm_loadu_ps(reinterpret_cast<const float*>(a + 2 * i + 4));
        const __m128 b0 = _mm_loadu_ps(reinterpret_cast<const float*>(b + 2 * i));
        const __m128 b1 = _mm_loadu_ps(reinterpret_cast<const float*>(b + 2 * i + 4));
        const __m128i ae = _mm_castps_si128(_mm_shuffle_ps(a0, a1, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i ao = _mm_castps_si128(_mm_shuffle_ps(a0, a1, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m128i be = _mm_castps_si128(_mm_shuffle_ps(b0, b1, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i bo = _mm_castps_si128(_mm_shuffle_ps(b0, b1, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m128i top = _mm_avg_epu8(ae, ao), bottom = _mm_avg_epu8(be, bo);
        const __m128i odd = _mm_or_si128(_mm_xor_si128(ae, ao), _mm_xor_si128(be, bo));
        const __m128i over = _mm_and_si128(_mm_and_si128(odd, _mm_xor_si128(top, bottom)), one);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_sub_epi8(_mm_avg_epu8(top, bottom), over));
    }
#endif
    for (; i < count; ++i) {
        Pixel v = 0;
        for (int c = 0; c < 32; c += 8) {
            const Pixel sum = ((a[2 * i] >> c) & 0xFF) + ((a[2 * i + 1] >> c) & 0xFF) + ((b[2 * i] >> c) & 0xFF) +
                              ((b[2 * i + 1] >> c) & 0xFF);
            v |= ((sum + 2) >> 2) << c;
        }
        out[i] = v;
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same eight output pixels at a time, where the processor has the wider units.
__attribute__((target("avx2"))) void HalveRowsWide(const Pixel* a, const Pixel* b, Pixel* out, std::size_t count)
{
    const __m256i one = _mm256_set1_epi8(1);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        _mm_prefetch(reinterpret_cast<const char*>(a + 2 * i + kPrefetchPixels), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(b + 2 * i + kPrefetchPixels), _MM_HINT_T0);
        const __m256 a0 = _mm256_loadu_ps(reinterpret_cast<const float*>(a + 2 * i));
        const __m256 a1 = _mm256_loadu_ps(reinterpret_cast<const float*>(a + 2 * i + 8));
        const __m256 b0 = _mm256_loadu_ps(reinterpret_cast<const float*>(b + 2 * i));
        const __m256 b1 = _mm256_loadu_ps(reinterpret_cast<const float*>(b + 2 * i + 8));
        // The shuffles stay within 128-bit halves: output pixels 0, 1, 4, 5 come out in the low half.
        const __m256i ae = _mm256_castps_si256(_mm256_shuffle_ps(a0, a1, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256i ao = _mm256_castps_si256(_mm256_shuffle_ps(a0, a1, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m256i be = _mm256_castps_si256(_mm256_shuffle_ps(b0, b1, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256i bo = _mm256_castps_si256(_mm256_shuffle_ps(b0, b1, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m256i top = _mm256_avg_epu8(ae, ao), bottom = _mm256_avg_epu8(be, bo);
        const __m256i odd = _mm256_or_si256(_mm256_xor_si256(ae, ao), _mm256_xor_si256(be, bo));
        const __m256i over = _mm256_and_si256(_mm256_and_si256(odd, _mm256_xor_si256(top, bottom)), one);
        const __m256i v = _mm256_sub_epi8(_mm256_avg_epu8(top, bottom), over);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute4x64_epi64(v, _MM_SHUFFLE(3, 1, 2, 0)));
    }
    HalveRowsPortable(a + 2 * i, b + 2 * i, out + i, count - i);
}

// The same with 64-byte vectors: a two-source permute gathers the even and the odd pixels of a row
// in their order, so the result needs no reordering, and half as many instructions keep up with
// the reads.
__attribute__((target("avx512f,avx512bw"))) void HalveRowsWidest(const Pixel* a, const Pixel* b, Pixel* out,
                                                                 std::size_t count)
{
    const __m512i one = _mm512_set1_epi8(1);
    const __m512i evens = _mm512_set_epi32(30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i odds = _mm512_set_epi32(31, 29, 27, 25, 23, 21, 19, 17, 15, 13, 11, 9, 7, 5, 3, 1);
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        // Each row's 32 pixels are two cache lines.
        _mm_prefetch(reinterpret_cast<const char*>(a + 2 * i + kPrefetchPixels), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(a + 2 * i + kPrefetchPixels + 16), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(b + 2 * i + kPrefetchPixels), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(b + 2 * i + kPrefetchPixels + 16), _MM_HINT_T0);
        const __m512i a0 = _mm512_loadu_si512(a + 2 * i), a1 = _mm512_loadu_si512(a + 2 * i + 16);
        const __m512i b0 = _mm512_loadu_si512(b + 2 * i), b1 = _mm512_loadu_si512(b + 2 * i + 16);
        const __m512i ae = _mm512_permutex2var_epi32(a0, evens, a1), ao = _mm512_permutex2var_epi32(a0, odds, a1);
        const __m512i be = _mm512_permutex2var_epi32(b0, evens, b1), bo = _mm512_permutex2var_epi32(b0, odds, b1);
        const __m512i top = _mm512_avg_epu8(ae, ao), bottom = _mm512_avg_epu8(be, bo);
        const __m512i odd = _mm512_or_si512(_mm512_xor_si512(ae, ao), _mm512_xor_si512(be, bo));
        const __m512i over = _mm512_and_si512(_mm512_and_si512(odd, _mm512_xor_si512(top, bottom)), one);
        _mm512_storeu_si512(out + i, _mm512_sub_epi8(_mm512_avg_epu8(top, bottom), over));
    }
    HalveRowsWide(a + 2 * i, b + 2 * i, out + i, count - i);
}
#endif

// How many output pixels to take before the vector loop so that its reads of the first row start on
// a cache line: a vector read that straddles two lines costs nearly two (a heap block of a large
// bitmap starts 16 bytes into its page, and with it every row of a width a multiple of 16).
std::size_t PixelsToLineStart(const Pixel* row, std::size_t count)
{
    constexpr std::uintptr_t kLine = 64;
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(row) % kLine;
    if (offset % (2 * sizeof(Pixel)) != 0)
        return 0; // two source pixels per output pixel never reach a line's start
    return std::min(count, static_cast<std::size_t>((kLine - offset) % kLine / (2 * sizeof(Pixel))));
}

void HalveRows(const Pixel* a, const Pixel* b, Pixel* out, std::size_t count)
{
    const std::size_t head = PixelsToLineStart(a, count);
    HalveRowsPortable(a, b, out, head);
    a += 2 * head;
    b += 2 * head;
    out += head;
    count -= head;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool widest = __builtin_cpu_supports("avx512bw");
    static const bool wide = __builtin_cpu_supports("avx2");
    if (widest) {
        HalveRowsWidest(a, b, out, count);
        return;
    }
    if (wide) {
        HalveRowsWide(a, b, out, count);
        return;
    }
#endif
    HalveRowsPortable(a, b, out, count);
}

// HALFTONE shrinking: every destination pixel is the rounded average of the box of source pixels
// it covers (box edges at offset * source / destination along each side). Done separably: each
// source row of a box band is added once into per-column sums, then each destination pixel adds its
// box's columns. While a box holds at most 257 pixels the channels ride two by two in the 16-bit
// halves of 32-bit words (255 * 257 fits a half), and the division by the box's size is a
// multiplication by a fixed-point reciprocal exact for every sum a half can hold.
class HalftoneShrink {
public:
    HalftoneShrink(const BlitArgs& a) : a_(a), in_(*a.src->target)
    {
        dw_ = a.dstRect.right - a.dstRect.left;
        dh_ = a.dstRect.bottom - a.dstRect.top;
        sw_ = a.srcRect.right - a.srcRect.left;
        sh_ = a.srcRect.bottom - a.srcRect.top;
    }

    // Fills buffer[i] for every column of the clipped destination row whose source column is valid.
    void Row(int row, int left, int srcRow, const std::vector<int>& columns, Pixel* buffer)
    {
        if (left != boxLeft_ || columns.size() != x0_.size())
            ColumnBoxes(left, columns);
        int y0, y1;
        Box(row - a_.dstRect.top, dh_, sh_, a_.flipY, a_.srcRect.top, in_.Height(), y0, y1);
        if (y1 - y0 == 2 && pairs_ && allBoxes_) {
            HalveRows(in_.Row(y0) + x0_[0], in_.Row(y0 + 1) + x0_[0], buffer, columns.size());
            return;
        }
        const bool packed = y1 - y0 > 0 && std::int64_t(y1 - y0) * maxBoxWidth_ <= kLaneLimit;
        if (y0 != sumY0_ || y1 != sumY1_ || packed != sumPacked_)
            SumRows(y0, y1, packed);
        const Pixel* fallback = in_.Row(srcRow);
        const int rows = y1 - y0;
        if (packed && allBoxes_) {
            // Every column of the rectangle has a box: the loop the shrink spends its time in.
            const std::uint32_t* low = low_.data() - sumLeft_;
            const std::uint32_t* high = high_.data() - sumLeft_;
            const std::uint32_t height = static_cast<std::uint32_t>(rows);
            const std::uint32_t n = height * 2;
            if (pairs_ && (n & (n - 1)) == 0) {
                // Two columns a pixel side by side, and a power of two in all: a halving shrink.
                const int shift = std::countr_zero(n);
                const std::uint32_t half = (n / 2) * 0x00010001u;
                const std::uint32_t* l = low + x0_[0];
                const std::uint32_t* h = high + x0_[0];
                for (std::size_t i = 0; i < columns.size(); ++i, l += 2, h += 2)
                    buffer[i] = (((l[0] + l[1] + half) >> shift) & 0x00FF00FFu) |
                                ((((h[0] + h[1] + half) >> shift) & 0x00FF00FFu) << 8);
                return;
            }
            for (std::size_t i = 0; i < columns.size(); ++i) {
                std::uint32_t l = 0, h = 0;
                for (int x = x0_[i]; x < x1_[i]; ++x) {
                    l += low[x];
                    h += high[x];
                }
                buffer[i] = AveragePacked(l, h, height * static_cast<std::uint32_t>(x1_[i] - x0_[i]));
            }
            return;
        }
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i] < 0)
                continue;
            const int x0 = x0_[i], x1 = x1_[i];
            const std::uint32_t n = rows > 0 && x1 > x0 ? std::uint32_t(rows) * std::uint32_t(x1 - x0) : 0;
            if (n == 0) {
                buffer[i] = fallback[columns[i]];
                continue;
            }
            if (packed) {
                std::uint32_t l = 0, h = 0;
                for (int x = x0; x < x1; ++x) {
                    l += low_[x - sumLeft_];
                    h += high_[x - sumLeft_];
                }
                buffer[i] = AveragePacked(l, h, n);
                continue;
            }
            std::uint32_t sum[4] = {0, 0, 0, 0};
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 4; ++c)
                    sum[c] += wideSums_[std::size_t(x - sumLeft_) * 4 + c];
            Pixel v = 0;
            for (int c = 0; c < 4; ++c)
                v |= ((sum[c] + n / 2) / n) << (8 * c);
            buffer[i] = v;
        }
    }

private:
    static constexpr std::int64_t kLaneLimit = 257;

    // The source range [lo, hi) of a destination offset along one side, clamped to the surface.
    static void Box(int offset, int dstLength, int srcLength, bool flip, int srcStart, int limit, int& lo, int& hi)
    {
        int b0 = static_cast<int>(std::int64_t(offset) * srcLength / dstLength);
        int b1 = static_cast<int>(std::int64_t(offset + 1) * srcLength / dstLength);
        b1 = std::max(b1, b0 + 1);
        if (flip) {
            const int t = srcLength - b1;
            b1 = srcLength - b0;
            b0 = t;
        }
        lo = std::max(b0 + srcStart, 0);
        hi = std::min(b1 + srcStart, limit);
    }

    void ColumnBoxes(int left, const std::vector<int>& columns)
    {
        const std::size_t count = columns.size();
        boxLeft_ = left;
        x0_.resize(count);
        x1_.resize(count);
        maxBoxWidth_ = 1;
        sumLeft_ = INT_MAX;
        sumRight_ = INT_MIN;
        allBoxes_ = true;
        pairs_ = true;
        for (std::size_t i = 0; i < count; ++i) {
            Box(left + static_cast<int>(i) - a_.dstRect.left, dw_, sw_, a_.flipX, a_.srcRect.left, in_.Width(), x0_[i],
                x1_[i]);
            if (x1_[i] > x0_[i]) {
                maxBoxWidth_ = std::max(maxBoxWidth_, x1_[i] - x0_[i]);
                sumLeft_ = std::min(sumLeft_, x0_[i]);
                sumRight_ = std::max(sumRight_, x1_[i]);
            } else {
                allBoxes_ = false;
            }
            allBoxes_ = allBoxes_ && columns[i] >= 0;
            pairs_ = pairs_ && x1_[i] - x0_[i] == 2 && x0_[i] == x0_[0] + 2 * static_cast<int>(i);
        }
        if (sumLeft_ > sumRight_)
            sumLeft_ = sumRight_ = 0;
        sumY0_ = sumY1_ = -1;
    }

    // The column sums of source rows [y0, y1) over the columns the boxes use.
    void SumRows(int y0, int y1, bool packed)
    {
        sumY0_ = y0;
        sumY1_ = y1;
        sumPacked_ = packed;
        const std::size_t width = std::size_t(sumRight_ - sumLeft_);
        if (packed) {
            low_.resize(width);
            high_.resize(width);
            for (int y = y0; y < y1; ++y)
                AddRow(in_.Row(y) + sumLeft_, width, y == y0);
            return;
        }
        wideSums_.assign(width * 4, 0);
        for (int y = y0; y < y1; ++y) {
            const Pixel* p = in_.Row(y) + sumLeft_;
            for (std::size_t x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c)
                    wideSums_[x * 4 + c] += (p[x] >> (8 * c)) & 0xFF;
        }
    }

    // Adds a source row into the column sums (or starts them with it): blue and red into the 16-bit
    // halves of low_, green and alpha into those of high_, four columns at a time.
    void AddRow(const Pixel* row, std::size_t width, bool first)
    {
        using Lanes = std::uint32_t __attribute__((vector_size(16)));
        constexpr std::uint32_t kMask = 0x00FF00FFu;
        const Lanes mask = {kMask, kMask, kMask, kMask};
        std::uint32_t* low = low_.data();
        std::uint32_t* high = high_.data();
        std::size_t x = 0;
        for (; x + 4 <= width; x += 4) {
            Lanes p, l, h;
            std::memcpy(&p, row + x, sizeof p);
            l = p & mask;
            h = (p >> 8) & mask;
            if (!first) {
                Lanes sumL, sumH;
                std::memcpy(&sumL, low + x, sizeof sumL);
                std::memcpy(&sumH, high + x, sizeof sumH);
                l += sumL;
                h += sumH;
            }
            std::memcpy(low + x, &l, sizeof l);
            std::memcpy(high + x, &h, sizeof h);
        }
        for (; x < width; ++x) {
            low[x] = (first ? 0 : low[x]) + (row[x] & kMask);
            high[x] = (first ? 0 : high[x]) + ((row[x] >> 8) & kMask);
        }
    }

    // The sums of n pixels, blue and red in the halves of low, green and alpha in those of high,
    // each rounded to its average.
    Pixel AveragePacked(std::uint32_t low, std::uint32_t high, std::uint32_t n)
    {
        if ((n & (n - 1)) == 0) {
            // A power of two (256 at most): round and shift both halves at once; what a half takes
            // from the one above it lands in bits the mask clears.
            const int shift = std::countr_zero(n);
            const std::uint32_t half = (n / 2) * 0x00010001u;
            return (((low + half) >> shift) & 0x00FF00FFu) | ((((high + half) >> shift) & 0x00FF00FFu) << 8);
        }
        const Reciprocal& r = Reciprocals()[n];
        auto average = [&](std::uint32_t sum) {
            return Pixel(((std::uint64_t(sum) + n / 2) * r.multiplier) >> r.shift);
        };
        return average(low & 0xFFFF) | (average(low >> 16) << 16) | (average(high & 0xFFFF) << 8) |
               (average(high >> 16) << 24);
    }

    // floor(a / n) == (a * multiplier) >> shift for every a below 2^17, which holds a lane's sum plus
    // half of n.
    struct Reciprocal {
        std::uint64_t multiplier = 0;
        int shift = 0;
    };
    static const std::array<Reciprocal, kLaneLimit + 1>& Reciprocals()
    {
        static const auto table = [] {
            std::array<Reciprocal, kLaneLimit + 1> t{};
            for (std::uint32_t n = 1; n <= kLaneLimit; ++n) {
                const int bits = static_cast<int>(std::bit_width(n - 1));  // ceil(log2 n)
                t[n].shift = 17 + bits;
                t[n].multiplier = ((std::uint64_t(1) << t[n].shift) / n) + 1;
            }
            return t;
        }();
        return table;
    }

    const BlitArgs& a_;
    const Surface& in_;
    int dw_, dh_, sw_, sh_;
    int boxLeft_ = INT_MIN;
    std::vector<int> x0_, x1_;
    bool allBoxes_ = false;  // every column of the rectangle has a non-empty box in the source
    bool pairs_ = false;     // and the boxes are side by side, two columns wide
    int maxBoxWidth_ = 1;
    int sumLeft_ = 0, sumRight_ = 0;
    int sumY0_ = -1, sumY1_ = -1;
    bool sumPacked_ = false;
    std::vector<std::uint32_t> low_, high_;
    std::vector<std::uint32_t> wideSums_;
};

// A plain SRCCOPY stretch without merging: the source columns of a clipped rectangle's row are
// worked out once per rectangle as runs, each a stretch of consecutive source pixels that take the
// same number of destination pixels apiece (one each: copied), and a row that repeats the source
// row of the one above it is copied from that row.
void StretchCopy(const BlitArgs& a, Surface& out, const Surface& in)
{
    struct Run {
        int at;       // offset in the clipped row
        int source;   // first source column
        int sources;  // consecutive source pixels
        int repeat;   // destination pixels each
    };
    std::vector<Run> runs;
    int runsLeft = INT_MIN;
    std::size_t runsCount = 0;
    int lastRow = -1, lastSrcRow = -1;
    ForEachStretchedRow(a, [&](int row, int left, int srcRow, const std::vector<int>& columns) {
        if (left != runsLeft || columns.size() != runsCount) {
            runsLeft = left;
            runsCount = columns.size();
            runs.clear();
            const int n = static_cast<int>(columns.size());
            for (int i = 0; i < n;) {
                const int c = columns[i];
                int j = i + 1;
                while (j < n && columns[j] == c)
                    ++j;
                const int repeat = j - i;
                if (c >= 0) {
                    Run* last = runs.empty() ? nullptr : &runs.back();
                    if (last && last->repeat == repeat && last->source + last->sources == c &&
                        last->at + last->sources * last->repeat == i)
                        ++last->sources;
                    else
                        runs.push_back({i, c, 1, repeat});
                }
                i = j;
            }
            lastRow = -1;
        }
        Pixel* o = out.Row(row) + left;
        if (srcRow == lastSrcRow && row == lastRow + 1) {
            const Pixel* above = out.Row(lastRow) + left;
            for (const Run& r : runs)
                std::memcpy(o + r.at, above + r.at, sizeof(Pixel) * r.sources * r.repeat);
        } else {
            const Pixel* i = in.Row(srcRow);
            for (const Run& r : runs) {
                const Pixel* from = i + r.source;
                Pixel* to = o + r.at;
                switch (r.repeat) {
                case 1:
                    std::memcpy(to, from, sizeof(Pixel) * r.sources);
                    break;
                case 2:
                    for (int k = 0; k < r.sources; ++k) {
                        const std::uint64_t pair = from[k] | (std::uint64_t(from[k]) << 32);
                        std::memcpy(to + 2 * k, &pair, sizeof pair);
                    }
                    break;
                default:
                    for (int k = 0; k < r.sources; ++k)
                        std::fill(to + k * r.repeat, to + (k + 1) * r.repeat, from[k]);
                }
            }
        }
        lastRow = row;
        lastSrcRow = srcRow;
    });
}

bool SameGeometry(int dw, int dh, int sw, int sh) { return dw == sw && dh == sh; }

BOOL Blit(HDC dstDc, int x, int y, int w, int h, HDC srcDc, int sx, int sy, int sw, int sh, DWORD rop, bool stretch)
{
    auto dst = FindDc(dstDc);
    if (!dst || !dst->target)
        return FALSE;
    rop &= ~(NOMIRRORBITMAP | CAPTUREBLT);
    const bool needSource = UsesSource(rop);
    std::shared_ptr<DcObject> src;
    if (needSource) {
        src = FindDcToRead(srcDc);
        if (!src || !src->target)
            return FALSE;
    }
    if (w == 0 || h == 0)
        return TRUE;
    if (!stretch && (w < 0 || h < 0))
        return TRUE;
    bool fx, fy, sfx = false, sfy = false;
    const RECT d = dst->ToSurface(SignedRect(x, y, w, h, fx, fy));
    PatternSource pattern(*dst, *dst->state.brush);
    const PatternSource* pat = UsesPattern(rop) ? &pattern : nullptr;
    const bool destMono = dst->IsMono();

    if (!needSource) {
        dst->clip.ForEachRectIn(d, [&](const RECT& r) {
            for (int row = r.top; row < r.bottom; ++row) {
                Pixel* out = dst->target->Row(row) + r.left;
                const int n = r.right - r.left;
                switch (rop) {
                case BLACKNESS: std::fill(out, out + n, kOpaque); break;
                case WHITENESS: std::fill(out, out + n, 0xFFFFFFFFu); break;
                case PATCOPY:
                    if (pattern.isSolid) {
                        std::fill(out, out + n, pattern.solid);
                        break;
                    }
                    [[fallthrough]];
                default:
                    for (int i = 0; i < n; ++i) {
                        const Pixel v = Rop3(static_cast<BYTE>(rop >> 16), pat ? pat->At(r.left + i, row) : 0, 0, out[i]);
                        out[i] = destMono ? ToMono(v) : v;
                    }
                }
            }
        });
        return TRUE;
    }

    const RECT s = src->ToSurface(SignedRect(sx, sy, stretch ? sw : w, stretch ? sh : h, sfx, sfy));
    const Conversion convert(*dst, src.get());
    const int dw = d.right - d.left, dh = d.bottom - d.top;
    const int swn = s.right - s.left, shn = s.bottom - s.top;
    if (swn <= 0 || shn <= 0)
        return TRUE;
    BlitArgs args{*dst, src.get(), d, fx != sfx, fy != sfy, s};
    Surface& out = *dst->target;
    const Surface& in = *src->target;

    if (!args.flipX && !args.flipY && SameGeometry(dw, dh, swn, shn)) {
        // A plain copy: row by row, bottom-up when moving down within one surface.
        const int ox = s.left - d.left, oy = s.top - d.top;
        const bool upward = &out == &in && oy < 0;
        std::vector<RECT> rects;
        dst->clip.ForEachRectIn(d, [&](const RECT& r) {
            RECT c{std::max<LONG>(r.left, -ox), std::max<LONG>(r.top, -oy), std::min<LONG>(r.right, in.Width() - ox),
                   std::min<LONG>(r.bottom, in.Height() - oy)};
            if (c.left < c.right && c.top < c.bottom)
                rects.push_back(c);
        });
        if (upward)
            std::reverse(rects.begin(), rects.end());
        for (const RECT& c : rects) {
            for (int i = 0; i < c.bottom - c.top; ++i) {
                const int row = upward ? c.bottom - 1 - i : c.top + i;
                WriteRow(out.Row(row) + c.left, in.Row(row + oy) + c.left + ox, c.right - c.left, rop, convert, pat,
                         c.left, row, destMono);
            }
        }
        return TRUE;
    }

    // Shrinking merges the source pixels a destination pixel covers as the mode says: HALFTONE
    // averages them, BLACKONWHITE ANDs them (dark lines survive), WHITEONBLACK ORs them; COLORONCOLOR
    // keeps one and drops the rest.
    const int mode = dst->state.stretchMode;
    const bool shrinkX = swn > dw, shrinkY = shn > dh;
    const bool merge = (shrinkX || shrinkY) && (mode == HALFTONE || mode == BLACKONWHITE || mode == WHITEONBLACK);
    const bool halftone = merge && mode == HALFTONE;
    const bool direct = !merge && rop == SRCCOPY && convert.kind == Conversion::Kind::None && !destMono;
    std::vector<Pixel> buffer;
    if (direct) {
        StretchCopy(args, out, in);
        return TRUE;
    }
    std::optional<HalftoneShrink> shrink;
    if (halftone)
        shrink.emplace(args);
    // Runs of columns inside the source are written; columns outside it are left alone. The column
    // map depends only on the rectangle's left and right, so its runs are found once per rectangle.
    std::vector<std::pair<int, int>> runs;
    int runsLeft = INT_MIN;
    std::size_t runsWidth = 0;
    // A plain copy of an average into another surface goes straight to the destination row.
    const bool halftoneInPlace = halftone && rop == SRCCOPY && convert.kind == Conversion::Kind::None && !destMono &&
                                 &out != &in;
    ForEachStretchedRow(args, [&](int row, int left, int srcRow, const std::vector<int>& columns) {
        if (left != runsLeft || columns.size() != runsWidth) {
            runsLeft = left;
            runsWidth = columns.size();
            runs.clear();
            const int count = static_cast<int>(columns.size());
            for (int first = 0, last = 0; first < count; first = last) {
                while (first < count && columns[first] < 0)
                    ++first;
                for (last = first; last < count && columns[last] >= 0;)
                    ++last;
                if (last > first)
                    runs.emplace_back(first, last);
            }
        }
        if (halftoneInPlace && runs.size() == 1 && runs[0] == std::pair(0, static_cast<int>(columns.size()))) {
            shrink->Row(row, left, srcRow, columns, out.Row(row) + left);
            return;
        }
        buffer.resize(columns.size());
        if (halftone)
            shrink->Row(row, left, srcRow, columns, buffer.data());
        for (const auto& [first, last] : runs) {
            for (int i = first; i < last && !halftone; ++i) {
                if (!merge) {
                    buffer[i] = in.Row(srcRow)[columns[i]];
                    continue;
                }
                // The box of source pixels this destination pixel covers, ANDed or ORed.
                const int dxo = left + i - d.left, dyo = row - d.top;
                int x0 = static_cast<int>(std::int64_t(dxo) * swn / dw), x1 = static_cast<int>(std::int64_t(dxo + 1) * swn / dw);
                int y0 = static_cast<int>(std::int64_t(dyo) * shn / dh), y1 = static_cast<int>(std::int64_t(dyo + 1) * shn / dh);
                x1 = std::max(x1, x0 + 1);
                y1 = std::max(y1, y0 + 1);
                if (args.flipX) {
                    const int t = swn - x1;
                    x1 = swn - x0;
                    x0 = t;
                }
                if (args.flipY) {
                    const int t = shn - y1;
                    y1 = shn - y0;
                    y0 = t;
                }
                x0 = std::max(x0 + s.left, 0);
                x1 = std::min(x1 + s.left, in.Width());
                y0 = std::max(y0 + s.top, 0);
                y1 = std::min(y1 + s.top, in.Height());
                // Along a side that is not shrunk, the pixel the plain stretch picks.
                if (!shrinkX) {
                    x0 = columns[i];
                    x1 = x0 + 1;
                }
                if (!shrinkY) {
                    y0 = srcRow;
                    y1 = y0 + 1;
                }
                Pixel v = mode == BLACKONWHITE ? 0xFFFFFFFFu : 0u;
                for (int yy = y0; yy < y1; ++yy) {
                    const Pixel* p = in.Row(yy);
                    for (int xx = x0; xx < x1; ++xx)
                        v = mode == BLACKONWHITE ? (v & p[xx]) : (v | p[xx]);
                }
                buffer[i] = x0 < x1 && y0 < y1 ? v : in.Row(srcRow)[columns[i]];
            }
            WriteRow(out.Row(row) + left + first, buffer.data() + first, last - first, rop, convert, pat, left + first,
                     row, destMono);
        }
    });
    return TRUE;
}

} // namespace

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop)
{
    return Blit(dst, x, y, width, height, src, srcX, srcY, width, height, rop, false);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop)
{
    return Blit(dst, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, rop, true);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    if (UsesSource(rop))
        return FALSE;
    // PatBlt accepts negative sizes as extending left or up.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    return Blit(dc, x, y, width, height, nullptr, 0, 0, width, height, rop, false);
}

BOOL TransparentBlt(HDC dstDc, int x, int y, int width, int height, HDC srcDc, int srcX, int srcY, int srcWidth,
                    int srcHeight, UINT transparent)
{
    auto dst = FindDc(dstDc);
    auto src = FindDcToRead(srcDc);
    if (!dst || !src || !dst->target || !src->target || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return FALSE;
    bool f;
    const RECT d = dst->ToSurface(SignedRect(x, y, width, height, f, f));
    const RECT s = src->ToSurface(SignedRect(srcX, srcY, srcWidth, srcHeight, f, f));
    const Conversion convert(*dst, src.get());
    const Pixel key = PixelFromColorRef(transparent) & 0xFFFFFF;
    const bool destMono = dst->IsMono();
    Surface& out = *dst->target;
    const Surface& in = *src->target;
    BlitArgs args{*dst, src.get(), d, false, false, s};
    const bool plain = SameGeometry(width, height, srcWidth, srcHeight);
    ForEachStretchedRow(args, [&](int row, int left, int srcRow, const std::vector<int>& columns) {
        Pixel* o = out.Row(row) + left;
        const Pixel* i = in.Row(srcRow);
        const int n = static_cast<int>(columns.size());
        if (plain && columns.front() >= 0 && columns.back() >= 0 && convert.kind == Conversion::Kind::None && !destMono) {
            i += columns.front();
            for (int k = 0; k < n; ++k)
                if ((i[k] & 0xFFFFFF) != key)
                    o[k] = i[k];
            return;
        }
        for (int k = 0; k < n; ++k) {
            if (columns[k] < 0)
                continue;
            const Pixel p = i[columns[k]];
            if ((p & 0xFFFFFF) == key)
                continue;
            const Pixel v = convert(p);
            o[k] = destMono ? ToMono(v) : v;
        }
    });
    return TRUE;
}

BOOL AlphaBlend(HDC dstDc, int x, int y, int width, int height, HDC srcDc, int srcX, int srcY, int srcWidth,
                int srcHeight, BLENDFUNCTION blend)
{
    auto dst = FindDc(dstDc);
    auto src = FindDcToRead(srcDc);
    if (!dst || !src || !dst->target || !src->target || blend.BlendOp != AC_SRC_OVER || width < 0 || height < 0 ||
        srcWidth < 0 || srcHeight < 0)
        return FALSE;
    bool f;
    const RECT d = dst->ToSurface(SignedRect(x, y, width, height, f, f));
    const RECT s = src->ToSurface(SignedRect(srcX, srcY, srcWidth, srcHeight, f, f));
    // The source rectangle must lie within the source bitmap.
    if (s.left < 0 || s.top < 0 || s.right > src->target->Width() || s.bottom > src->target->Height())
        return FALSE;
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return TRUE;
    const std::uint32_t constant = blend.SourceConstantAlpha;
    const bool perPixel = blend.AlphaFormat & AC_SRC_ALPHA;
    Surface& out = *dst->target;
    const Surface& in = *src->target;
    BlitArgs args{*dst, src.get(), d, false, false, s};
    ForEachStretchedRow(args, [&](int row, int left, int srcRow, const std::vector<int>& columns) {
        Pixel* o = out.Row(row) + left;
        const Pixel* i = in.Row(srcRow);
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (columns[k] < 0)
                continue;
            const Pixel sp = i[columns[k]], dp = o[k];
            // Premultiplied source: result = src * C + dst * (1 - srcAlpha * C).
            const std::uint32_t sa = perPixel ? ((sp >> 24) * constant + 127) / 255 : constant;
            Pixel r = 0;
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t sc = (sp >> (8 * c)) & 0xFF, dc = (dp >> (8 * c)) & 0xFF;
                const std::uint32_t v = (sc * constant + dc * (255 - sa) + 127) / 255;
                r |= std::min<std::uint32_t>(v, 255) << (8 * c);
            }
            const std::uint32_t da = dp >> 24;
            r |= std::min<std::uint32_t>(sa + (da * (255 - sa) + 127) / 255, 255) << 24;
            o[k] = r;
        }
    });
    return TRUE;
}

BOOL MaskBlt(HDC dstDc, int x, int y, int width, int height, HDC srcDc, int srcX, int srcY, HBITMAP mask, int maskX,
             int maskY, DWORD rop)
{
    auto maskBitmap = Find<BitmapObject>(mask);
    if (!mask)
        return BitBlt(dstDc, x, y, width, height, srcDc, srcX, srcY, rop & 0x00FFFFFF);
    if (!maskBitmap || maskBitmap->bitsPerPixel != 1)
        return FALSE;
    auto dst = FindDc(dstDc);
    if (!dst || !dst->target || width <= 0 || height <= 0)
        return FALSE;
    const DWORD fore = rop & 0x00FFFFFF;
    const DWORD back = ((rop >> 8) & 0x00FF0000) | (fore & 0xFFFF);
    auto src = FindDcToRead(srcDc);
    if ((UsesSource(fore) || UsesSource(back)) && (!src || !src->target))
        return FALSE;
    const Conversion convert(*dst, src.get());
    PatternSource pattern(*dst, *dst->state.brush);
    const RECT d = dst->ToSurface(RECT{x, y, x + width, y + height});
    const Surface m = PixelsOf(*maskBitmap);
    dst->clip.ForEachRectIn(d, [&](const RECT& r) {
        for (int row = r.top; row < r.bottom; ++row)
            for (int col = r.left; col < r.right; ++col) {
                const int mx = maskX + col - d.left, my = maskY + row - d.top;
                const bool on = m.Contains(mx, my) && (m.At(mx, my) & 0xFFFFFF);
                Pixel s = 0;
                if (src) {
                    const int px = src->X(srcX) + col - d.left, py = src->Y(srcY) + row - d.top;
                    if (!src->target->Contains(px, py))
                        continue;
                    s = convert(src->target->At(px, py));
                }
                Pixel& o = dst->target->At(col, row);
                o = Rop3(static_cast<BYTE>((on ? fore : back) >> 16), pattern.At(col, row), s, o);
            }
    });
    return TRUE;
}

BOOL GradientFill(HDC dc, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode)
{
    auto d = FindDc(dc);
    if (!d || !vertices || !mesh || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V))
        return FALSE;
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG i = 0; i < meshCount; ++i) {
        if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount)
            return FALSE;
        const TRIVERTEX& a = vertices[rects[i].UpperLeft];
        const TRIVERTEX& b = vertices[rects[i].LowerRight];
        const RECT r = d->ToSurface(RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
        const bool horizontal = mode == GRADIENT_FILL_RECT_H;
        const int length = horizontal ? r.right - r.left : r.bottom - r.top;
        d->clip.ForEachRectIn(r, [&](const RECT& c) {
            for (int row = c.top; row < c.bottom; ++row)
                for (int col = c.left; col < c.right; ++col) {
                    const int pos = horizontal ? col - r.left : row - r.top;
                    auto mix = [&](USHORT p, USHORT q) {
                        const std::int64_t v = p + (std::int64_t(q) - p) * pos / std::max(length - 1, 1);
                        return static_cast<Pixel>(v >> 8);
                    };
                    d->target->At(col, row) =
                        kOpaque | (mix(a.Red, b.Red) << 16) | (mix(a.Green, b.Green) << 8) | mix(a.Blue, b.Blue);
                }
        });
    }
    return TRUE;
}
