/*
 * Describes each split as cells on a coarse grid and then turns those cells into pixel rectangles.
 * LayoutFor picks the cell pattern for a count, and PaneRects scales it to a client area. The
 * order in which cells are pushed is the pane order, so changing a loop here renumbers the panes
 * on screen.
 */
#include "PaneLayout.h"

#include <algorithm>

namespace panelux {
namespace {

SplitLayout Uniform(int columns, int rows)
{
    SplitLayout layout{columns, rows, {}};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            layout.panes.push_back({c, r, 1, 1});
    return layout;
}

// One large pane of size big x big in the top-left corner of a size x size grid, the rest single
// cells filled row by row around it.
SplitLayout OneLarge(int size, int big)
{
    // The large pane is pane 0. The total is 1 + size * size - big * big: 3 and 2 give 6 panes, 4
    // and 3 give 8.
    SplitLayout layout{size, size, {{0, 0, big, big}}};
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            if (r >= big || c >= big)
                layout.panes.push_back({c, r, 1, 1});
    return layout;
}

}  // namespace

bool IsSplitCount(int count)
{
    return std::find(std::begin(kSplitCounts), std::end(kSplitCounts), count) != std::end(kSplitCounts);
}

SplitLayout LayoutFor(int count)
{
    int split = kMaxPanes;
    // The table ascends, so the first count that is large enough is the nearest one: 7 becomes 8,
    // 0 becomes 1, and anything above 100 stays at 100.
    for (int c : kSplitCounts)
        if (c >= count) {
            split = c;
            break;
        }
    switch (split) {
    case 1:
        return Uniform(1, 1);
    case 4:
        return Uniform(2, 2);
    case 6:
        return OneLarge(3, 2);
    case 8:
        return OneLarge(4, 3);
    case 9:
        return Uniform(3, 3);
    case 10: {
        // Two large panes side by side over a row of eight.
        SplitLayout layout{4, 4, {{0, 0, 2, 2}, {2, 0, 2, 2}}};
        for (int r = 2; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                layout.panes.push_back({c, r, 1, 1});
        return layout;
    }
    case 13: {
        // One large pane in the middle, twelve around it.
        SplitLayout layout{4, 4, {}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                bool centre = (r == 1 || r == 2) && (c == 1 || c == 2);
                if (!centre)
                    layout.panes.push_back({c, r, 1, 1});
                // The large pane is pushed right after the cell to its left, which makes it pane 5
                // in reading order.
                if (r == 1 && c == 0)
                    layout.panes.push_back({1, 1, 2, 2});
            }
        return layout;
    }
    case 16:
        return Uniform(4, 4);
    case 20:
        return Uniform(5, 4);
    case 25:
        return Uniform(5, 5);
    case 36:
        return Uniform(6, 6);
    case 64:
        return Uniform(8, 8);
    default:
        return Uniform(10, 10);
    }
}

std::vector<RECT> PaneRects(const SplitLayout& layout, int width, int height)
{
    // Neighbours take their common edge from the same formula, so no gap or overlap can arise. A
    // width of 100 over 3 columns gives edges 0, 33, 66 and 100.
    auto edgeX = [&](int c) { return c >= layout.columns ? width : width * c / layout.columns; };
    auto edgeY = [&](int r) { return r >= layout.rows ? height : height * r / layout.rows; };
    std::vector<RECT> rects;
    rects.reserve(layout.panes.size());
    for (const CellRect& cell : layout.panes)
        rects.push_back(RECT{edgeX(cell.column), edgeY(cell.row), edgeX(cell.column + cell.columns),
                             edgeY(cell.row + cell.rows)});
    return rects;
}

}  // namespace panelux
