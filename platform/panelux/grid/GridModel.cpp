/*
 * Keeps the state of a grid of video panes and turns mouse input into grid events, without
 * touching a window itself. Layout gives one rectangle per pane, and the mouse methods take such a
 * vector back to find the pane under a point. MouseDown opens a drag, MouseMove and RepeatGesture
 * work from it, and MouseUp closes it and decides what it meant. Panes are addressed by index,
 * their place in the grid, or by window id, which travels with the pane when two are exchanged.
 */
#include "GridModel.h"

#include <algorithm>
#include <cstdlib>

namespace panelux {
namespace {

constexpr int kDragThreshold = 4;

// Client y grows downward, so a negative dy means up. An offset of (10, 4) passes 10 > 8 and gives
// PTZ_RIGHT; (10, 5) fails 10 > 10 and gives PTZ_DOWN_RIGHT.
short GestureOf(int dx, int dy)
{
    if (std::abs(dx) < kDragThreshold && std::abs(dy) < kDragThreshold)
        return PTZ_STOP;
    // Diagonal when neither axis is more than twice the other.
    bool horizontal = std::abs(dx) > 2 * std::abs(dy);
    bool vertical = std::abs(dy) > 2 * std::abs(dx);
    if (horizontal)
        return dx < 0 ? PTZ_LEFT : PTZ_RIGHT;
    if (vertical)
        return dy < 0 ? PTZ_UP : PTZ_DOWN;
    if (dy < 0)
        return dx < 0 ? PTZ_UP_LEFT : PTZ_UP_RIGHT;
    return dx < 0 ? PTZ_DOWN_LEFT : PTZ_DOWN_RIGHT;
}

}  // namespace

GridModel::GridModel(std::vector<std::int32_t> windowIds, IGridEvents* events) : events(events)
{
    // Taking the smaller size means this resize can only cut the list: ids past the hundredth are
    // dropped.
    windowIds.resize(std::min<std::size_t>(windowIds.size(), kMaxPanes));
    panes.resize(windowIds.size());
    for (std::size_t i = 0; i < windowIds.size(); ++i)
        panes[i].windowId = windowIds[i];
}

bool GridModel::SetSplitCount(int count)
{
    // Zero and negative counts are not split counts, so refusing them here keeps splitCount usable
    // as the divisor in MovePageTo.
    if (!IsSplitCount(count) || count > maxScreen || count > static_cast<int>(panes.size()))
        return false;
    splitCount = count;
    enlarged = false;
    MovePageTo(current < 0 ? 0 : current);
    return true;
}

void GridModel::SetMaxScreen(int count)
{
    maxScreen = std::clamp(count, 1, kMaxPanes);
    if (splitCount > maxScreen) {
        // kSplitCounts ascends, so the last count that fits is the largest: with a limit of 12, a
        // split of 16 falls to 10.
        int largest = 1;
        for (int c : kSplitCounts)
            if (c <= maxScreen)
                largest = c;
        SetSplitCount(largest);
    }
}

void GridModel::MovePageTo(int index)
{
    // The page holds the pane: pages start at multiples of the split count, the last one ends at
    // the last pane.
    int total = static_cast<int>(panes.size());
    // With 100 panes split by 9, index 50 gives a start of 45. Index 99 gives 99, which is pulled
    // back to 91 so that the page stays full. The max with 0 covers a grid with fewer panes than
    // the split.
    int start = index / splitCount * splitCount;
    pageStart = std::max(0, std::min(start, total - splitCount));
}

bool GridModel::SetCurrentWindow(int index)
{
    if (index < 0 || index >= static_cast<int>(panes.size()))
        return false;
    current = index;
    // A pane already on the page leaves the page where it is, so selecting it does not shift the
    // others.
    if (index < pageStart || index >= pageStart + splitCount)
        MovePageTo(index);
    return true;
}

bool GridModel::EnlargeWindow(bool on)
{
    if (on && current < 0)
        return false;
    // Just the flag is kept. Layout enlarges whichever pane is current, so a later selection
    // changes the pane that fills the grid.
    enlarged = on;
    return true;
}

std::int32_t GridModel::WindowHandle(int index) const
{
    return index >= 0 && index < static_cast<int>(panes.size()) ? panes[index].windowId : 0;
}

int GridModel::WindowIndex(std::int32_t windowId) const
{
    // WindowHandle answers 0 for a bad index, so 0 must lead back to no pane.
    if (windowId == 0)
        return -1;
    for (std::size_t i = 0; i < panes.size(); ++i)
        if (panes[i].windowId == windowId)
            return static_cast<int>(i);
    return -1;
}

const PaneState* GridModel::Pane(int index) const
{
    return index >= 0 && index < static_cast<int>(panes.size()) ? &panes[index] : nullptr;
}

// The pointer names a slot in the vector, not a window: once MouseUp has swapped two panes, the
// same slot holds another window's state. Look the pane up again rather than keep the pointer.
PaneState* GridModel::PaneOf(std::int32_t windowId)
{
    int index = WindowIndex(windowId);
    return index < 0 ? nullptr : &panes[index];
}

void GridModel::SetWindowIdle(int index, bool idle)
{
    if (index >= 0 && index < static_cast<int>(panes.size())) {
        panes[index].idle = idle;
        if (!idle)
            panes[index].text.clear();
    }
}

void GridModel::ShowWindowText(int index, const std::wstring& text)
{
    if (index >= 0 && index < static_cast<int>(panes.size()))
        panes[index].text = text;
}

void GridModel::SetWindowCaption(std::int32_t windowId, const std::wstring& caption, bool named)
{
    if (PaneState* pane = PaneOf(windowId)) {
        pane->caption = caption;
        pane->captionNamed = named && !caption.empty();
    }
}

void GridModel::SetWindowStatus(std::int32_t windowId, int kind, int value, bool on)
{
    PaneState* pane = PaneOf(windowId);
    if (pane == nullptr)
        return;
    // Kind 2 switched off is how the program clears a pane that closed.
    if (kind == 2 && !on) {
        pane->marks.clear();
        return;
    }
    // The value names the status (alarm type 1..4, recording 5, talk 7 or 8) and the kind its
    // look: a status shows one look at a time. Kind 0 takes the recording off the pane; for an
    // alarm it is the look of an alarm on a channel that does not record.
    const bool recordingEnds = kind == 0 && value == 5;
    // Dropping the value's earlier marks lets a new look replace the old one: with {1, 3} set,
    // switching on kind 2 for value 3 leaves {2, 3}.
    if (recordingEnds || on)
        std::erase_if(pane->marks, [&](const std::pair<int, int>& mark) { return mark.second == value; });
    if (recordingEnds)
        return;
    // Switching off removes the exact pair, so an off for a look that was already replaced leaves
    // the newer look in place.
    if (on)
        pane->marks.insert({kind, value});
    else
        pane->marks.erase({kind, value});
}

int GridModel::WindowState(std::int32_t windowId) const
{
    int index = WindowIndex(windowId);
    if (index < 0)
        return -1;
    // A task state other than 0 hides the idle flag; without one the answer is 0 for an idle pane
    // and 1 otherwise.
    return panes[index].taskState != 0 ? panes[index].taskState : (panes[index].idle ? 0 : 1);
}

int GridModel::WindowTaskIndex(std::int32_t windowId) const
{
    int index = WindowIndex(windowId);
    return index < 0 ? -1 : panes[index].taskIndex;
}

void GridModel::SetWindowTask(std::int32_t windowId, int state, int taskIndex)
{
    if (PaneState* pane = PaneOf(windowId)) {
        pane->taskState = state;
        pane->taskIndex = taskIndex;
    }
}

int GridModel::CaptionHeight(std::int32_t windowId) const
{
    int index = WindowIndex(windowId);
    if (index < 0 || panes[index].caption.empty())
        return -1;
    return 0;
}

int GridModel::SetOriginalRatio(int index, bool on, int width, int height)
{
    if (index < 0 || index >= static_cast<int>(panes.size()))
        return 0;
    panes[index].nativeRatio = on;
    panes[index].ratioWidth = on ? width : 0;
    panes[index].ratioHeight = on ? height : 0;
    return 1;
}

int GridModel::OriginalRatio(int index) const
{
    return index >= 0 && index < static_cast<int>(panes.size()) && panes[index].nativeRatio ? 1 : 0;
}

void GridModel::SetPtzPositionMode(int index, bool on)
{
    if (index >= 0 && index < static_cast<int>(panes.size()))
        panes[index].ptzPositionMode = on;
}

void GridModel::SetPtzSimulateMode(int index, bool on)
{
    if (index >= 0 && index < static_cast<int>(panes.size()))
        panes[index].ptzSimulateMode = on;
}

bool GridModel::IsPtzPositionMode(int index) const
{
    return index >= 0 && index < static_cast<int>(panes.size()) && panes[index].ptzPositionMode;
}

bool GridModel::IsPtzSimulateMode(int index) const
{
    return index >= 0 && index < static_cast<int>(panes.size()) && panes[index].ptzSimulateMode;
}

std::vector<RECT> GridModel::Layout(int width, int height) const
{
    // One entry per pane, shown or not, so that an index into the result is also the pane index.
    // PaneAt relies on this and passes over the empty ones.
    std::vector<RECT> rects(panes.size(), RECT{0, 0, 0, 0});
    if (enlarged && current >= 0) {
        rects[current] = RECT{0, 0, width, height};
        return rects;
    }
    std::vector<RECT> page = PaneRects(LayoutFor(splitCount), width, height);
    for (std::size_t i = 0; i < page.size() && pageStart + i < panes.size(); ++i)
        rects[pageStart + i] = page[i];
    return rects;
}

void GridModel::Arrange(int width, int height)
{
    SplitLayout layout = LayoutFor(enlarged ? 1 : splitCount);
    // Rounds down to a multiple of the column count: 1003 pixels over 3 columns become 1002, or
    // 334 for each cell.
    arrangedWidth = std::max(width, 0) / layout.columns * layout.columns;
    arrangedHeight = std::max(height, 0) / layout.rows * layout.rows;
}

int GridModel::PaneAt(const std::vector<RECT>& rects, POINT point) const
{
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const RECT& r = rects[i];
        // Right and bottom edges are excluded because neighbouring panes share them; a point on a
        // shared edge belongs to the pane on its right or below.
        if (r.right - r.left > 1 && point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

void GridModel::MouseDown(const std::vector<RECT>& rects, POINT point, bool right)
{
    int pane = PaneAt(rects, point);
    if (pane >= 0)
        current = pane;
    // A right press selects and reports the pane, -1 included, but leaves the drag fields alone.
    if (right) {
        if (events != nullptr)
            events->OnRightClick(pane, point.x, point.y);
        return;
    }
    dragPane = pane;
    dragStart = point;
    lastGesture = PTZ_STOP;
    if (events != nullptr)
        events->OnClick();
}

void GridModel::MouseMove(const std::vector<RECT>& rects, POINT point, short buttons, short shift)
{
    int pane = PaneAt(rects, point);
    if (events != nullptr)
        events->OnMouseMove(static_cast<short>(pane), shift, point.x, point.y);
    (void)buttons;
    if (dragPane < 0 || !IsPtzSimulateMode(dragPane))
        return;
    short gesture = GestureOf(point.x - dragStart.x, point.y - dragStart.y);
    // The offset is measured from where the drag began, and an event goes out only when the
    // direction changes. Coming back near the start does not stop the movement: the last direction
    // holds until MouseUp.
    if (gesture != lastGesture && gesture != PTZ_STOP) {
        lastGesture = gesture;
        if (events != nullptr)
            events->OnPtzGesture(dragPane, gesture, ptzSpeed);
    }
}

bool GridModel::GestureHeld() const { return dragPane >= 0 && IsPtzSimulateMode(dragPane); }

bool GridModel::RepeatGesture()
{
    if (!GestureHeld())
        return false;
    if (lastGesture != PTZ_STOP && events != nullptr)
        events->OnPtzGesture(dragPane, lastGesture, ptzSpeed);
    return true;
}

void GridModel::MouseUp(const std::vector<RECT>& rects, POINT point)
{
    // The drag is closed before any event goes out, so GestureHeld and RepeatGesture already
    // answer false while the host handles it.
    int from = dragPane;
    dragPane = -1;
    if (from < 0 || events == nullptr)
        return;
    if (IsPtzSimulateMode(from)) {
        // A stop is sent only if a direction was sent before it; a plain click in this mode raises
        // no gesture.
        if (lastGesture != PTZ_STOP)
            events->OnPtzGesture(from, PTZ_STOP, ptzSpeed);
        return;
    }
    if (zoomMode != 0 || IsPtzPositionMode(from)) {
        // The rectangle in the pane's own coordinates, corners in the order the operator drew them.
        const RECT& r = rects[from];
        // A drag from x 300 to x 200 in a pane whose left is 100 reports 200 and 100 with flag 1,
        // since it ended left of its start.
        short flag = point.x < dragStart.x ? 1 : 0;
        events->OnZoomRect(from, dragStart.x - r.left, dragStart.y - r.top, point.x - r.left, point.y - r.top, flag);
        return;
    }
    int to = PaneAt(rects, point);
    if (swapEnabled && to >= 0 && to != from &&
        (std::abs(point.x - dragStart.x) >= kDragThreshold || std::abs(point.y - dragStart.y) >= kDragThreshold)) {
        // The whole state is swapped, window id included, so an id keeps its caption, marks and
        // task and only its index changes. The selection follows the dragged pane.
        std::swap(panes[from], panes[to]);
        current = to;
        events->OnPanesSwapped(from, to);
    }
}

void GridModel::DoubleClick(const std::vector<RECT>& rects, POINT point)
{
    int pane = PaneAt(rects, point);
    if (pane >= 0)
        current = pane;
    if (events != nullptr)
        events->OnDblClick();
}

}  // namespace panelux
