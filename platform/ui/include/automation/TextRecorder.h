#pragma once
// Every line of text the program draws while a recorder listens, with the window it shows in and
// how much of it shows: a tour of the windows finds the texts their controls cut.
//
//     vela::automation::TextRecorder texts;
//     RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
//     for (const auto& seen : texts.Take())
//         if (seen.Cut()) ...

#include "win/User.h"

#include <string>
#include <vector>

namespace vela::automation {

struct SeenText {
    HWND window = nullptr;   // drawn on (a memory DC's text: the window whose paint drew it)
    std::wstring text;       // the whole line, before an ellipsis took its end
    int needed = 0;          // pixels of the line
    int shown = 0;           // pixels of it inside its box
    bool below = false;      // a line of a wrapped text below its box
    bool shortened = false;  // ended in an ellipsis by its drawing style
    bool byEdge = false;     // cut by the window's edge, not by the rectangle it was drawn in
    int inkRows = 0;         // rows its letters cover
    int shownRows = 0;       // rows of them inside the rectangle it was drawn in
    COLORREF color = 0;      // its letters' colour
    COLORREF background = 0;  // the colour most of its cell had under the letters
    bool backgroundSeen = false;
    RECT box{0, 0, 0, 0};  // where its letters lie on the screen, within the rectangle it was drawn in
    bool placed = false;   // box known: drawn on its window, not into a bitmap copied there later
    // Cut without an ellipsis telling so; a pixel of slack for the last glyph's bearing.
    bool Cut() const { return !shortened && (below || shown + 1 < needed); }
    // The tops or feet of its letters cut by the rectangle it was drawn in.
    bool CutInHeight() const { return !below && shownRows < inkRows; }
    // The contrast ratio of its letters against their background, 1 (none) to 21 (black on
    // white); 21 when the background is not known.
    double Contrast() const;
};

// One recorder at a time listens, to texts drawn on any thread.
class TextRecorder {
public:
    TextRecorder();
    ~TextRecorder();
    TextRecorder(const TextRecorder&) = delete;
    TextRecorder& operator=(const TextRecorder&) = delete;

    // What was drawn since the last call, each window's text once (its last drawing).
    std::vector<SeenText> Take();
};

}  // namespace vela::automation
