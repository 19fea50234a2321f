#pragma once
// "Edit": single- and multi-line text with selection, caret, limits, password and number
// styles, and cut/copy/paste through the program's clipboard. The rich edit builds on it.

#include "controls/Control.h"

#include <string>
#include <vector>

namespace vela::ui::controls {

// The clipboard's text (the desktop's, shared with other programs), as every edit control copies
// and pastes it.
void SetClipboardText(const std::wstring& text, HWND owner = nullptr);
std::wstring ClipboardText();

class Edit : public Control {
public:
    explicit Edit(HWND hwnd);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    struct Line {
        std::size_t start = 0;  // index into text_
        std::size_t length = 0; // without the line break
    };

    bool Multiline() const { return (Style() & ES_MULTILINE) != 0; }
    bool ReadOnly() const { return (Style() & ES_READONLY) != 0; }
    std::size_t SelStart() const { return std::min(anchor_, caret_); }
    std::size_t SelEnd() const { return std::max(anchor_, caret_); }

    // Replaces the selection; returns false when nothing could be inserted. Sends EN_UPDATE and
    // EN_CHANGE when `notify`.
    bool ReplaceSelection(std::wstring text, bool notify, bool canUndo);
    void SetText(const std::wstring& text);
    void SetSelection(std::size_t anchor, std::size_t caret);
    void ScrollToCaret();
    std::vector<Line> Lines() const;
    std::size_t LineOf(std::size_t index) const;
    int LineHeight() const;
    RECT FormatRect() const;
    std::wstring Shown(std::size_t start, std::size_t length) const;
    int XOf(std::size_t index) const; // in the line of `index`, relative to the line start
    // Where each character of the line ends, from the line start, as the text is drawn.
    virtual std::vector<int> Extents(const Line& line) const;
    // How far ES_CENTER or ES_RIGHT moves a single line's text right.
    int AlignOffset() const;
    std::size_t IndexAt(POINT point) const;
    void UpdateCaret();
    void UpdateScrollBars();
    void MoveCaret(std::size_t index, bool extend);
    void PressDefaultButton();
    std::size_t WordStart(std::size_t index) const;
    std::size_t WordEnd(std::size_t index) const;

    virtual void PaintText(HDC dc, const RECT& format, COLORREF textColor, COLORREF background);
    // EN_UPDATE and EN_CHANGE after the user or the program changed the text.
    virtual void NotifyTextChanged();
    virtual void OnTextReplaced(std::size_t start, std::size_t removed, std::size_t inserted);
    // The whole text was replaced (WM_SETTEXT, undo).
    virtual void OnTextReset();
    void Paint(HDC dc);

    std::wstring text_;
    std::size_t anchor_ = 0;
    std::size_t caret_ = 0;
    wchar_t highSurrogate_ = 0;  // the first half of a character typed as a surrogate pair
    std::size_t limit_ = 30000;
    bool modified_ = false;
    bool tracking_ = false;
    int scrollX_ = 0;       // pixels scrolled left (single line) or horizontally
    int firstLine_ = 0;     // first visible line (multi-line)
    wchar_t passwordChar_ = L'*';
    RECT margins_{1, 0, 1, 0};
    std::wstring undoText_;
    std::size_t undoCaret_ = 0;
    bool canUndo_ = false;
    bool wantsScrollBar_ = false;

    // The lines as last laid out, for the text, width and font they were laid out for.
    mutable std::vector<Line> linesCache_;
    mutable std::wstring cachedText_;
    mutable int cachedWidth_ = -1;
    mutable HFONT cachedFont_ = nullptr;
    mutable bool linesValid_ = false;
};

} // namespace vela::ui::controls
