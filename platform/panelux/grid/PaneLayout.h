#pragma once
// Where the panes of a split lie: each split count the program uses is a grid of equal cells in
// which some panes span several cells (one large pane with small ones around it, and the like).

#include <vector>

#include "win/Types.h"

namespace panelux {

constexpr int kMaxPanes = 100;
// The split counts the grid lays out, in the order of the program's screen menu.
constexpr int kSplitCounts[] = {1, 4, 6, 8, 9, 10, 13, 16, 20, 25, 36, 64, 100};

bool IsSplitCount(int count);

struct CellRect {
    int column, row, columns, rows;
};

struct SplitLayout {
    int columns = 1;
    int rows = 1;
    std::vector<CellRect> panes;  // one per pane of the page, in pane order
};

// The layout of a split count; a count that is no split gives the next larger one.
SplitLayout LayoutFor(int count);

// Pane rectangles in pixels for a client area: cells take whole pixels, and the last column and
// row take what the division leaves.
std::vector<RECT> PaneRects(const SplitLayout& layout, int width, int height);

}  // namespace panelux
