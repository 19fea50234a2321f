#pragma once
// A region kept normalised: sorted, non-overlapping y-bands, each a sorted list of disjoint
// x-spans, with no empty band and no two touching bands holding the same spans. Two equal areas
// therefore have equal representations, and a region built from thousands of small rectangles
// stays as small as its shape allows.

#include "win/Types.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vela::ui {

struct Span {
    int left;
    int right; // exclusive
    bool operator==(const Span&) const = default;
};

class Region {
public:
    struct Band {
        int top;
        int bottom; // exclusive
        std::vector<Span> spans;
        bool operator==(const Band&) const = default;
    };

    Region() = default;
    explicit Region(const RECT& rect);
    Region(int left, int top, int right, int bottom);

    bool IsEmpty() const { return bands_.empty(); }
    // NULLREGION (1), SIMPLEREGION (2) or COMPLEXREGION (3).
    int Complexity() const;
    // The bounding rectangle; all zero for an empty region.
    RECT Bounds() const;
    bool Contains(int x, int y) const;
    // True when any part of rect lies in the region.
    bool Intersects(const RECT& rect) const;
    std::size_t RectCount() const;
    std::vector<RECT> Rects() const;
    template <class F>
    void ForEachRect(F&& f) const
    {
        for (const Band& band : bands_)
            for (const Span& span : band.spans)
                f(RECT{span.left, band.top, span.right, band.bottom});
    }
    // The rectangles of the region that meet clip, cut to clip, in band order.
    template <class F>
    void ForEachRectIn(const RECT& clip, F&& f) const
    {
        // An inverted or empty rectangle meets nothing (as FillRect of one fills nothing).
        if (clip.left >= clip.right || clip.top >= clip.bottom)
            return;
        for (const Band& band : BandsFrom(clip.top)) {
            if (band.top >= clip.bottom)
                break;
            const int top = band.top > clip.top ? band.top : clip.top;
            const int bottom = band.bottom < clip.bottom ? band.bottom : clip.bottom;
            for (const Span& span : band.spans) {
                if (span.left >= clip.right)
                    break;
                if (span.right <= clip.left)
                    continue;
                f(RECT{span.left > clip.left ? span.left : clip.left, top,
                       span.right < clip.right ? span.right : clip.right, bottom});
            }
        }
    }
    const std::vector<Band>& Bands() const { return bands_; }

    void Clear() { bands_.clear(); }
    void SetRect(const RECT& rect);
    void Offset(int dx, int dy);
    void UnionRect(const RECT& rect);
    void Union(const Region& other);
    void Intersect(const Region& other);
    void IntersectRect(const RECT& rect);
    void Subtract(const Region& other);
    void SubtractRect(const RECT& rect);
    void Xor(const Region& other);

    static Region Union(const Region& a, const Region& b);
    static Region Intersection(const Region& a, const Region& b);
    static Region Difference(const Region& a, const Region& b);
    static Region SymmetricDifference(const Region& a, const Region& b);

    bool operator==(const Region& other) const = default;

private:
    friend class RegionBuilder;
    enum class Op { Union, Intersect, Subtract, Xor };
    static Region Combine(const Region& a, const Region& b, Op op);
    // The bands from the first one whose bottom lies below y.
    std::span<const Band> BandsFrom(int y) const;

    std::vector<Band> bands_;
};

// Builds a region band by band from the top down: rectangles of one band share their top and
// bottom, bands come in increasing y, the spans of a band in any order (overlapping allowed).
// Neighbouring bands with the same spans are merged into one. A band that overlaps the one before
// it falls back to a general union, so any order still gives the right area.
class RegionBuilder {
public:
    void AddSpan(int y, int left, int right) { AddRect(left, y, right, y + 1); }
    void AddRect(int left, int top, int right, int bottom);
    Region Finish();

private:
    void FlushBand();
    Region region_;
    int bandTop_ = 0;
    int bandBottom_ = 0;
    bool haveBand_ = false;
    std::vector<Span> band_;
    std::vector<Span> merged_;
};

// The region object behind an HRGN (nullptr for anything else); the window system reads the
// arguments of SetWindowRgn and InvalidateRgn through it. The pointer stays valid until the
// handle is deleted.
const Region* RegionFromHandle(HRGN region);
// Writable access for the window system's GetUpdateRgn and GetWindowRgn.
Region* MutableRegionFromHandle(HRGN region);
// A new HRGN holding region (freed with DeleteObject).
HRGN CreateRegionHandle(Region region);

} // namespace vela::ui
