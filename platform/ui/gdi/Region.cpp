/*
 * Does set arithmetic on areas held as y-bands of x-spans. Combine is the core: it cuts two
 * regions into horizontal strips in which neither changes, merges each strip's spans and hands
 * them to AppendBand, which keeps the band list normalised. Most operations wrap it, while
 * UnionRect applies it to just the affected slice. RegionBuilder gathers rectangles one band at a
 * time and appends them directly; its last band reaches the region only through Finish.
 */
#include "gdi/Region.h"

#include <algorithm>
#include <climits>

namespace vela::ui {
namespace {

bool RectEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// Inputs must be sorted with gaps between their spans; the output then is too. Subtracting [5,15)
// from [0,10) meets boundaries 0, 5, 10 and 15: a span opens at 0, closes at 5, and out holds just
// [0,5).
template <class Inside>
void CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, Inside inside,
                  std::vector<Span>& out)
{
    out.clear();
    // Each list is a sequence of boundaries where membership toggles; walk both in x order.
    const std::size_t na = a.size() * 2, nb = b.size() * 2;
    std::size_t i = 0, j = 0;
    bool inA = false, inB = false, in = false;
    int start = 0;
    // Even k is the left edge of span k/2, odd k its right edge, so k = 3 reads s[1].right.
    auto boundary = [](const std::vector<Span>& s, std::size_t k) {
        return (k & 1) ? s[k >> 1].right : s[k >> 1].left;
    };
    while (i < na || j < nb) {
        const int xa = i < na ? boundary(a, i) : INT_MAX;
        const int xb = j < nb ? boundary(b, j) : INT_MAX;
        const int x = std::min(xa, xb);
        if (xa == x) {
            inA = !inA;
            ++i;
        }
        // Not an else: both lists must toggle at a shared x before membership is judged. In the
        // union of [0,5) and [5,10) the two changes at 5 cancel out, leaving one span [0,10).
        if (xb == x) {
            inB = !inB;
            ++j;
        }
        const bool now = inside(inA, inB);
        if (now != in) {
            if (now)
                start = x;
            else
                out.push_back({start, x});
            in = now;
        }
    }
}

// Bands must arrive in increasing y. Empty strips are dropped, and rows [0,5) and [5,9) with the
// same spans become one band [0,9).
void AppendBand(std::vector<Region::Band>& bands, int top, int bottom, std::vector<Span>& spans)
{
    if (spans.empty() || top >= bottom)
        return;
    if (!bands.empty() && bands.back().bottom == top && bands.back().spans == spans) {
        bands.back().bottom = bottom;
        return;
    }
    bands.push_back({top, bottom, spans});
}

} // namespace

Region::Region(const RECT& rect) { SetRect(rect); }

Region::Region(int left, int top, int right, int bottom) { SetRect(RECT{left, top, right, bottom}); }

void Region::SetRect(const RECT& rect)
{
    bands_.clear();
    if (!RectEmpty(rect))
        bands_.push_back({rect.top, rect.bottom, {{rect.left, rect.right}}});
}

int Region::Complexity() const
{
    if (bands_.empty())
        return 1;
    return bands_.size() == 1 && bands_[0].spans.size() == 1 ? 2 : 3;
}

RECT Region::Bounds() const
{
    if (bands_.empty())
        return RECT{0, 0, 0, 0};
    // The first and last band give top and bottom, but the leftmost or rightmost span can sit in
    // any band, so all are scanned.
    RECT r{INT_MAX, bands_.front().top, INT_MIN, bands_.back().bottom};
    for (const Band& band : bands_) {
        r.left = std::min<LONG>(r.left, band.spans.front().left);
        r.right = std::max<LONG>(r.right, band.spans.back().right);
    }
    return r;
}

// The view points into bands_ and lasts only until the region changes. Its first band may begin
// below y, so a caller that needs y covered must check the top.
std::span<const Region::Band> Region::BandsFrom(int y) const
{
    auto it = std::upper_bound(bands_.begin(), bands_.end(), y,
                               [](int value, const Band& band) { return value < band.bottom; });
    return {it, bands_.end()};
}

bool Region::Contains(int x, int y) const
{
    auto bands = BandsFrom(y);
    if (bands.empty() || bands.front().top > y)
        return false;
    const auto& spans = bands.front().spans;
    // Searching by the exclusive right edge finds the only candidate: with [0,5) and [8,9), x = 5
    // lands on the second span, whose left edge then rules it out.
    auto it = std::upper_bound(spans.begin(), spans.end(), x,
                               [](int value, const Span& span) { return value < span.right; });
    return it != spans.end() && it->left <= x;
}

bool Region::Intersects(const RECT& rect) const
{
    if (RectEmpty(rect))
        return false;
    for (const Band& band : BandsFrom(rect.top)) {
        if (band.top >= rect.bottom)
            break;
        for (const Span& span : band.spans) {
            if (span.left >= rect.right)
                break;
            if (span.right > rect.left)
                return true;
        }
    }
    return false;
}

std::size_t Region::RectCount() const
{
    std::size_t n = 0;
    for (const Band& band : bands_)
        n += band.spans.size();
    return n;
}

std::vector<RECT> Region::Rects() const
{
    std::vector<RECT> rects;
    rects.reserve(RectCount());
    ForEachRect([&](const RECT& r) { rects.push_back(r); });
    return rects;
}

void Region::Offset(int dx, int dy)
{
    // One shift for everything keeps order, gaps and equal spans, so nothing needs normalising
    // again.
    for (Band& band : bands_) {
        band.top += dy;
        band.bottom += dy;
        if (dx)
            for (Span& span : band.spans) {
                span.left += dx;
                span.right += dx;
            }
    }
}

// Builds a separate result, so callers may assign it over a or b. With A on rows [0,10) and B on
// [5,15), the strips are [0,5) with A alone, [5,10) with both and [10,15) with B alone.
Region Region::Combine(const Region& a, const Region& b, Op op)
{
    Region result;
    auto& out = result.bands_;
    const auto& A = a.bands_;
    const auto& B = b.bands_;
    const std::size_t na = A.size(), nb = B.size();
    std::size_t ia = 0, ib = 0;
    std::vector<Span> spans;
    static const std::vector<Span> none;
    // The first row not yet handled; bands ending at or before it are passed over.
    int y = INT_MIN;
    for (;;) {
        while (ia < na && A[ia].bottom <= y)
            ++ia;
        while (ib < nb && B[ib].bottom <= y)
            ++ib;
        if (ia == na && ib == nb)
            break;
        if (op == Op::Intersect && (ia == na || ib == nb))
            break;
        if (op == Op::Subtract && ia == na)
            break;
        // Clamping to y lets a band partly used by earlier strips resume where the last strip
        // ended.
        const int aTop = ia < na ? std::max(A[ia].top, y) : INT_MAX;
        const int bTop = ib < nb ? std::max(B[ib].top, y) : INT_MAX;
        const int top = std::min(aTop, bTop);
        const bool aIn = ia < na && aTop == top;
        const bool bIn = ib < nb && bTop == top;
        // The strip ends at the nearest change: the bottom of a band covering it, or the top of
        // one still to come.
        int bottom = INT_MAX;
        if (ia < na)
            bottom = std::min(bottom, aIn ? A[ia].bottom : A[ia].top);
        if (ib < nb)
            bottom = std::min(bottom, bIn ? B[ib].bottom : B[ib].top);
        const auto& sa = aIn ? A[ia].spans : none;
        const auto& sb = bIn ? B[ib].spans : none;
        switch (op) {
        case Op::Union:
            if (!bIn)
                spans = sa;
            else if (!aIn)
                spans = sb;
            else
                CombineSpans(sa, sb, [](bool x, bool z) { return x || z; }, spans);
            break;
        // Where only one side has a band, this yields no spans and AppendBand drops the strip.
        case Op::Intersect:
            CombineSpans(sa, sb, [](bool x, bool z) { return x && z; }, spans);
            break;
        case Op::Subtract:
            if (!bIn)
                spans = sa;
            else
                CombineSpans(sa, sb, [](bool x, bool z) { return x && !z; }, spans);
            break;
        case Op::Xor:
            CombineSpans(sa, sb, [](bool x, bool z) { return x != z; }, spans);
            break;
        }
        AppendBand(out, top, bottom, spans);
        y = bottom;
    }
    return result;
}

void Region::UnionRect(const RECT& rect)
{
    if (RectEmpty(rect))
        return;
    if (bands_.empty()) {
        SetRect(rect);
        return;
    }
    // Only the bands the rectangle's rows touch change, with their neighbours for merging; the
    // rest of the region is left in place, so building a region from many small pieces stays
    // linear in the pieces rather than in the region's size for each piece.
    auto first = std::upper_bound(bands_.begin(), bands_.end(), static_cast<int>(rect.top),
                                  [](int value, const Band& band) { return value < band.bottom; });
    auto last = std::lower_bound(first, bands_.end(), static_cast<int>(rect.bottom),
                                 [](const Band& band, int value) { return band.top < value; });
    // A neighbour on either side may touch the rectangle and share its spans. Bands [10,20) and
    // [30,40) with the same span as a rectangle on rows [20,30) must end up as one band [10,40).
    if (first != bands_.begin())
        --first;
    if (last != bands_.end())
        ++last;
    Region part;
    part.bands_.assign(std::make_move_iterator(first), std::make_move_iterator(last));
    Region merged = Combine(part, Region(rect), Op::Union);
    const auto at = bands_.erase(first, last);
    bands_.insert(at, std::make_move_iterator(merged.bands_.begin()),
                  std::make_move_iterator(merged.bands_.end()));
}

void Region::Union(const Region& other)
{
    if (other.bands_.empty())
        return;
    // A full Combine walks all the bands, so a few rectangles go in one by one. other cannot be
    // *this here, since more than 16 bands means more than 4 rectangles; the loop therefore never
    // walks bands it is changing.
    if (other.RectCount() <= 4 && bands_.size() > 16) {
        other.ForEachRect([this](const RECT& r) { UnionRect(r); });
        return;
    }
    *this = Combine(*this, other, Op::Union);
}

void Region::Intersect(const Region& other) { *this = Combine(*this, other, Op::Intersect); }

void Region::IntersectRect(const RECT& rect)
{
    if (RectEmpty(rect)) {
        bands_.clear();
        return;
    }
    *this = Combine(*this, Region(rect), Op::Intersect);
}

void Region::Subtract(const Region& other) { *this = Combine(*this, other, Op::Subtract); }

void Region::SubtractRect(const RECT& rect)
{
    if (!RectEmpty(rect))
        *this = Combine(*this, Region(rect), Op::Subtract);
}

void Region::Xor(const Region& other) { *this = Combine(*this, other, Op::Xor); }

Region Region::Union(const Region& a, const Region& b) { return Combine(a, b, Op::Union); }
Region Region::Intersection(const Region& a, const Region& b) { return Combine(a, b, Op::Intersect); }
Region Region::Difference(const Region& a, const Region& b) { return Combine(a, b, Op::Subtract); }
Region Region::SymmetricDifference(const Region& a, const Region& b) { return Combine(a, b, Op::Xor); }

// Rectangles gather while both top and bottom match the open band; a change of either flushes it
// first. Empty ones are ignored without closing the band.
void RegionBuilder::AddRect(int left, int top, int right, int bottom)
{
    if (left >= right || top >= bottom)
        return;
    if (!haveBand_ || top != bandTop_ || bottom != bandBottom_) {
        FlushBand();
        bandTop_ = top;
        bandBottom_ = bottom;
        haveBand_ = true;
    }
    band_.push_back({left, right});
}

void RegionBuilder::FlushBand()
{
    if (!haveBand_ || band_.empty())
        return;
    if (!std::is_sorted(band_.begin(), band_.end(), [](const Span& a, const Span& b) { return a.left < b.left; }))
        std::sort(band_.begin(), band_.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
    merged_.clear();
    for (const Span& s : band_) {
        // Touching spans join as well as overlapping ones, and max covers a span contained in the
        // one before: [0,5), [3,4), [5,8) become [0,8).
        if (!merged_.empty() && s.left <= merged_.back().right)
            merged_.back().right = std::max(merged_.back().right, s.right);
        else
            merged_.push_back(s);
    }
    // Cleared before either way out, so the next band starts with no leftover spans.
    band_.clear();
    auto& bands = region_.bands_;
    if (!bands.empty() && bands.back().bottom > bandTop_) {
        // A band out of order: fall back to a general union.
        for (const Span& s : merged_)
            region_.UnionRect(RECT{s.left, bandTop_, s.right, bandBottom_});
        return;
    }
    AppendBand(bands, bandTop_, bandBottom_, merged_);
}

Region RegionBuilder::Finish()
{
    // The last band is still pending, as AddRect flushes only when a different one begins.
    FlushBand();
    haveBand_ = false;
    Region done = std::move(region_);
    // Assigning a fresh region makes the moved-from member empty for certain, so the builder can
    // be used again.
    region_ = Region();
    return done;
}

} // namespace vela::ui
