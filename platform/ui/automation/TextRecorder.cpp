/*
 * Collects the text lines the drawing code reports while a TextRecorder exists. The constructor
 * makes the shared list and then installs Record as the hook; each call turns a line into a
 * SeenText and appends it under seenLock. Take empties the list and returns one entry per window
 * and text.
 */
#include "automation/TextRecorder.h"

#include "gdi/DrawnText.h"
#include "user/Paint.h"
#include "win/Contrast.h"
#include "win/Gdi.h"

#include <algorithm>
#include <mutex>

namespace vela::automation {

namespace {

std::mutex seenLock;
std::vector<SeenText>* seen = nullptr;  // guarded by seenLock

void Record(const ui::DrawnTextLine& line)
{
    SeenText one;
    one.window = WindowFromDC(line.dc);
    // A memory device context belongs to no window, so the line is credited to the window being
    // painted.
    if (!one.window)
        one.window = ui::WindowBeingPainted();
    one.text.assign(line.text);
    one.needed = line.needed;
    one.shown = line.shown;
    one.below = line.below;
    one.shortened = line.shortened;
    one.byEdge = line.byEdge;
    one.inkRows = line.inkRows;
    one.shownRows = line.shownRows;
    one.color = line.color;
    one.background = line.background;
    one.backgroundSeen = line.backgroundSeen;
    // A window's drawing lands on its top-level window's picture, whose origin is that window's corner.
    RECT top{};
    if (line.onWindow && WindowFromDC(line.dc) != nullptr && !IsRectEmpty(&line.box) &&
        GetWindowRect(GetAncestor(one.window, GA_ROOT), &top)) {
        one.box = line.box;
        OffsetRect(&one.box, top.left, top.top);
        one.placed = true;
    }
    std::lock_guard guard(seenLock);
    if (seen)
        seen->push_back(std::move(one));
}

}  // namespace

double SeenText::Contrast() const
{
    // 21 is the highest contrast ratio there is, so a line with an unknown background does not
    // count as hard to read.
    if (!backgroundSeen)
        return 21.0;
    return ui::ContrastRatio(color, background);
}

TextRecorder::TextRecorder()
{
    {
        std::lock_guard guard(seenLock);
        seen = new std::vector<SeenText>;
    }
    ui::SetDrawnTextHook(&Record);
}

TextRecorder::~TextRecorder()
{
    // The hook goes first; a Record call already under way finds seen null and drops its line.
    ui::SetDrawnTextHook(nullptr);
    std::lock_guard guard(seenLock);
    delete seen;
    seen = nullptr;
}

std::vector<SeenText> TextRecorder::Take()
{
    std::vector<SeenText> taken;
    {
        std::lock_guard guard(seenLock);
        taken.swap(*seen);
    }
    std::vector<SeenText> unique;
    // Walking backwards keeps the latest record of each pair: A, B, A gives A, B, and reversing
    // that yields B, A.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it)
        if (std::none_of(unique.begin(), unique.end(),
                         [&](const SeenText& s) { return s.window == it->window && s.text == it->text; }))
            unique.push_back(std::move(*it));
    std::reverse(unique.begin(), unique.end());
    return unique;
}

}  // namespace vela::automation
