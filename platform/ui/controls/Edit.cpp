/*
 * Keeps an edit control's text in one string, text_, and answers the window messages that edit,
 * select, scroll, measure and paint it. Typing, deleting, pasting and EM_REPLACESEL end in
 * ReplaceSelection, while WM_SETTEXT goes through SetText. Lines cuts the text into rows; caret
 * placement, hit testing, scrolling and painting build on those rows, so they have to share one
 * font, format rectangle and scroll position. anchor_ and caret_ are character indices into text_
 * that must stay within it, and they are updated before the view is scrolled and redrawn. The two
 * clipboard functions serve cut, copy and paste.
 */
#include "controls/Edit.h"

#include "controls/ScrollBars.h"
#include "win/Dialogs.h"
#include "win/Clipboard.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <memory>
#include <mutex>

namespace vela::ui::controls {

namespace {

// The underscore counts as a letter, so foo_bar is one word for double clicks and Ctrl+arrow
// moves.
bool IsWordChar(wchar_t c) { return std::iswalnum(static_cast<wint_t>(c)) || c == L'_'; }

// Holds a memory DC with the given font selected for as long as text is being measured, so no
// window DC is needed. The font stays owned by the caller and must outlive the object.
class MeasureDc {
public:
    explicit MeasureDc(HFONT font) : dc_(CreateCompatibleDC(nullptr)), old_(SelectObject(dc_, font)) {}
    ~MeasureDc()
    {
        // The old object goes back in first, so that the caller's font is no longer selected when
        // the DC is deleted.
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    // A copy would delete the same DC a second time in its destructor.
    MeasureDc(const MeasureDc&) = delete;
    MeasureDc& operator=(const MeasureDc&) = delete;
    HDC dc() const { return dc_; }

private:
    // Must stay declared before old_: members are initialised in declaration order, and the
    // initialiser of old_ selects the font into dc_.
    HDC dc_;
    HGDIOBJ old_;
};

} // namespace

// Replaces the clipboard content with the text. If another window holds the clipboard open, it
// returns silently and the old content stays.
void SetClipboardText(const std::wstring& text, HWND owner)
{
    if (!OpenClipboard(owner))
        return;
    EmptyClipboard();
    // One extra character makes room for the terminating null, which c_str() supplies to the copy.
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))) {
        std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(block);
        // On success the system owns the block and it must not be freed here; only a refused block
        // still belongs to this function.
        if (!SetClipboardData(CF_UNICODETEXT, block))
            GlobalFree(block);
    }
    CloseClipboard();
}

// Returns a copy of the clipboard's Unicode text, or an empty string when the clipboard cannot be
// opened or holds no such text.
std::wstring ClipboardText()
{
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        const auto* chars = static_cast<const wchar_t*>(GlobalLock(block));
        // The block size bounds the search for the terminator, so a block without a null is not
        // read past its end.
        const std::size_t count = GlobalSize(block) / sizeof(wchar_t);
        std::size_t length = 0;
        while (chars && length < count && chars[length])
            ++length;
        if (chars)
            text.assign(chars, length);
        // The block belongs to the clipboard, so it is unlocked but not freed.
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

Edit::Edit(HWND hwnd) : Control(hwnd) {}

// Splits text_ into display rows, each a start index and a length without its line break. There is
// at least one row, even for empty text, and a text ending in a line break gets a final empty row;
// callers rely on this when they index the result or use size() - 1.
std::vector<Edit::Line> Edit::Lines() const
{
    // Multi-line edits without ES_AUTOHSCROLL wrap their paragraphs at the format width.
    const bool wrap = Multiline() && !(Style() & ES_AUTOHSCROLL);
    const RECT format = FormatRect();
    const int width = wrap ? std::max<int>(1, format.right - format.left) : 0;
    const HFONT font = Font();
    // The key includes a full comparison with the text, so code that changes text_ need not
    // invalidate the cache itself.
    if (linesValid_ && cachedWidth_ == width && cachedFont_ == font && cachedText_ == text_)
        return linesCache_;
    std::vector<Line> lines;
    std::size_t start = 0;
    std::unique_ptr<MeasureDc> measure;
    for (;;) {
        const std::size_t nl = Multiline() ? text_.find(L'\n', start) : std::wstring::npos;
        const std::size_t end = nl == std::wstring::npos ? text_.size() : nl;
        std::size_t length = end - start;
        // A break may be \r\n or a lone \n. The \r is kept out of the row, so row ends and widths
        // do not include it.
        if (Multiline() && length > 0 && text_[end - 1] == L'\r')
            --length;
        if (wrap && length > 0) {
            if (!measure)
                measure = std::make_unique<MeasureDc>(font);
            // Measures what is displayed, so a masked text wraps by the width of its mask
            // characters.
            const std::wstring shown = Shown(start, length);
            std::vector<int> dx(shown.size());
            SIZE size{};
            GetTextExtentExPoint(measure->dc(), shown.c_str(), static_cast<int>(shown.size()), 0, nullptr, dx.data(), &size);
            std::size_t from = 0;
            while (from < shown.size()) {
                // dx holds widths from the paragraph start, so the width before this row is
                // subtracted. With 10-pixel characters, "ab cd" and width 35, the first row fits 3
                // characters and ends after the space; the second starts at 3 with base 30 and
                // takes the last two.
                const int base = from > 0 ? dx[from - 1] : 0;
                std::size_t fit = from;
                while (fit < shown.size() && dx[fit] - base <= width)
                    ++fit;
                if (fit >= shown.size()) {
                    lines.push_back(Line{start + from, shown.size() - from});
                    break;
                }
                // Backs up to just after the last space or tab that fits, which leaves the blank
                // at the end of the upper row.
                std::size_t cut = fit;
                while (cut > from && shown[cut - 1] != L' ' && shown[cut - 1] != L'\t')
                    --cut;
                // Taking at least one character keeps the loop advancing even when the width is
                // too small for a single one.
                if (cut == from)
                    cut = std::max(fit, from + 1); // a word wider than the line is cut where it must be
                lines.push_back(Line{start + from, cut - from});
                from = cut;
            }
        } else {
            lines.push_back(Line{start, length});
        }
        if (nl == std::wstring::npos)
            break;
        start = nl + 1;
    }
    linesCache_ = lines;
    cachedText_ = text_;
    cachedWidth_ = width;
    cachedFont_ = font;
    linesValid_ = true;
    return lines;
}

// Searches backwards for the last row starting at or before the index. An index inside a line
// break therefore belongs to the row before it, while an index on a wrap boundary belongs to the
// lower row: with rows {0,3} and {3,2}, index 3 gives row 1.
std::size_t Edit::LineOf(std::size_t index) const
{
    if (!Multiline())
        return 0;
    const auto lines = Lines();
    for (std::size_t i = lines.size(); i-- > 0;)
        if (lines[i].start <= index)
            return i;
    return 0;
}

int Edit::LineHeight() const { return FontHeight(Font()); }

// Gives the area the text is laid out in: the client area less the margins. A single line is
// centred vertically, so a client height of 20 and a line height of 16 give top 2 and bottom 18; a
// font taller than the client starts at 0. Lines calls this method, so it must not depend on the
// rows.
RECT Edit::FormatRect() const
{
    RECT r = ClientRect();
    r.left += margins_.left;
    r.right -= margins_.right;
    if (!Multiline()) {
        const int h = LineHeight();
        const int top = std::max<LONG>(0, (r.bottom - h) / 2);
        r.top = top;
        r.bottom = top + h;
    } else {
        r.top += 1;
    }
    // Margins wider than the client would turn the rectangle inside out; it collapses to zero
    // width instead.
    if (r.right < r.left)
        r.right = r.left;
    return r;
}

// Returns the characters as displayed, clamped to the text. A password gets one mask character for
// each real one, so indices into the result match indices into text_. Measuring and drawing both
// go through here and therefore agree.
std::wstring Edit::Shown(std::size_t start, std::size_t length) const
{
    if (start > text_.size())
        return {};
    length = std::min(length, text_.size() - start);
    if (Style() & ES_PASSWORD)
        return std::wstring(length, passwordChar_ ? passwordChar_ : L'*');
    return text_.substr(start, length);
}

// Returns cumulative widths: entry i is the right edge of character i, measured from the start of
// the row. An empty row gives an empty vector, which callers have to allow for.
std::vector<int> Edit::Extents(const Line& line) const
{
    const std::wstring s = Shown(line.start, line.length);
    std::vector<int> dx(s.size());
    if (s.empty())
        return dx;
    MeasureDc m(Font());
    SIZE size{};
    GetTextExtentExPoint(m.dc(), s.c_str(), static_cast<int>(s.size()), 0, nullptr, dx.data(), &size);
    return dx;
}

// Gives the distance in pixels from the start of the row to the left side of the character at
// index, before alignment and scrolling are applied. An index inside a line break is pulled back
// to the end of its row.
int Edit::XOf(std::size_t index) const
{
    const auto lines = Lines();
    const Line& line = lines[LineOf(index)];
    const std::size_t count = std::min(index, line.start + line.length) - line.start;
    if (count == 0)
        return 0;
    const auto dx = Extents(line);
    // The left edge of a character is the right edge of the one before it, hence count - 1.
    return count <= dx.size() ? dx[count - 1] : (dx.empty() ? 0 : dx.back());
}

// Returns the shift that centres or right-aligns a single line. With 100 pixels of room and a
// 40-pixel text it is 60 for ES_RIGHT and 30 for ES_CENTER. Text that fills or exceeds the room
// gets 0, so that horizontal scrolling alone positions it.
int Edit::AlignOffset() const
{
    if (Multiline() || !(Style() & (ES_CENTER | ES_RIGHT)))
        return 0;
    const RECT f = FormatRect();
    const int room = f.right - f.left - MeasureText(Font(), Shown(0, text_.size()));
    if (room <= 0)
        return 0;
    return (Style() & ES_RIGHT) ? room : room / 2;
}

// Maps a client point to the nearest caret position, the reverse of XOf plus alignment and
// scrolling. Points outside the rows are clamped to the first or last row, and those beyond a
// row's ends to its start or end.
std::size_t Edit::IndexAt(POINT p) const
{
    const RECT f = FormatRect();
    const auto lines = Lines();
    std::size_t lineIndex = 0;
    if (Multiline()) {
        // Integer division rounds towards zero, so a point 5 pixels above the top would still
        // yield the first visible row. Points above the top are sent to firstLine_ - 1 explicitly,
        // which lets a drag upwards scroll the view.
        const int row = (p.y - f.top) / std::max(1, LineHeight()) + firstLine_;
        lineIndex = static_cast<std::size_t>(std::clamp<int>(p.y < f.top ? firstLine_ - 1 : row, 0,
            static_cast<int>(lines.size()) - 1));
    }
    const Line& line = lines[lineIndex];
    const int x = p.x - f.left - AlignOffset() + scrollX_;
    if (x <= 0 || line.length == 0)
        return line.start;
    const auto dx = Extents(line);
    int previous = 0;
    for (std::size_t i = 0; i < dx.size(); ++i) {
        // The border between two positions is the middle of a character. With right edges 10 and
        // 20, x = 4 gives index 0 and x = 5 gives index 1.
        if (x < (previous + dx[i] + 1) / 2)
            return line.start + i;
        previous = dx[i];
    }
    return line.start + line.length;
}

// Moves the system caret to where caret_ is drawn. It does nothing without the focus, because the
// caret then belongs to another window.
void Edit::UpdateCaret()
{
    if (!Focused())
        return;
    const RECT f = FormatRect();
    const int x = f.left + AlignOffset() + XOf(caret_) - scrollX_;
    const int y = f.top + (static_cast<int>(LineOf(caret_)) - firstLine_) * LineHeight();
    SetCaretPos(x, y);
}

// Scrolls just enough to bring the caret into view, then repositions the system caret. It has to
// run after caret_ and text_ are final, since it works from the current rows.
void Edit::ScrollToCaret()
{
    const RECT f = FormatRect();
    const int width = f.right - f.left;
    const int x = XOf(caret_);
    // A wrapped multi-line text has no horizontal overflow to follow; single lines and
    // ES_AUTOHSCROLL do.
    const bool hscroll = Multiline() ? (Style() & ES_AUTOHSCROLL) != 0 : true;
    if (hscroll) {
        // Jumps a quarter of the width past the caret so that not every keystroke scrolls. With
        // width 100 and the caret at 250, scrollX_ goes from 0 to 175 and the caret shows at 75;
        // going back to 100, it becomes 75 and the caret shows at 25.
        if (x < scrollX_)
            scrollX_ = std::max(0, x - width / 4);
        else if (x >= scrollX_ + width)
            scrollX_ = x - width + std::max(1, width / 4);
    }
    if (Multiline()) {
        const int visible = std::max(1, static_cast<int>((ClientRect().bottom - f.top) / std::max(1, LineHeight())));
        const int line = static_cast<int>(LineOf(caret_));
        if (line < firstLine_)
            firstLine_ = line;
        else if (line >= firstLine_ + visible)
            firstLine_ = line - visible + 1;
        UpdateScrollBars();
    }
    UpdateCaret();
}

// Passes the row count, page size and first row to the vertical bar. The range is inclusive, so
// its maximum is the last row's index.
void Edit::UpdateScrollBars()
{
    if (!Multiline() || !wantsScrollBar_)
        return;
    const RECT f = FormatRect();
    const int visible = std::max(1, static_cast<int>((ClientRect().bottom - f.top) / std::max(1, LineHeight())));
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0,
        static_cast<int>(Lines().size()) - 1, static_cast<UINT>(visible), firstLine_, 0};
    SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
}

// Sets both ends of the selection, clamped to the text, and scrolls to the caret. The anchor may
// lie after the caret, so code that needs ordered ends uses SelStart and SelEnd.
void Edit::SetSelection(std::size_t anchor, std::size_t caret)
{
    anchor_ = std::min(anchor, text_.size());
    caret_ = std::min(caret, text_.size());
    // Never leave the caret between the two halves of a line break.
    if (caret_ > 0 && caret_ < text_.size() && text_[caret_ - 1] == L'\r' && text_[caret_] == L'\n')
        ++caret_;
    if (anchor_ > 0 && anchor_ < text_.size() && text_[anchor_ - 1] == L'\r' && text_[anchor_] == L'\n')
        ++anchor_;
    ScrollToCaret();
    Redraw(false);
}

// Moves the caret to index. Extending keeps the anchor and so grows or shrinks the selection;
// otherwise the anchor follows and the selection is empty.
void Edit::MoveCaret(std::size_t index, bool extend)
{
    SetSelection(extend ? anchor_ : index, index);
}

// Skips blanks and punctuation to the left first, then the word before them. In "foo, bar", index
// 5 leads to 0 and index 8 to 5.
std::size_t Edit::WordStart(std::size_t i) const
{
    while (i > 0 && !IsWordChar(text_[i - 1]))
        --i;
    while (i > 0 && IsWordChar(text_[i - 1]))
        --i;
    return i;
}

std::size_t Edit::WordEnd(std::size_t i) const
{
    while (i < text_.size() && IsWordChar(text_[i]))
        ++i;
    while (i < text_.size() && !IsWordChar(text_[i]) && text_[i] != L'\r' && text_[i] != L'\n')
        ++i;
    return i;
}

// Called with the start, the removed count and the inserted count once text_ has changed. anchor_
// and caret_ still hold their old values at that moment.
void Edit::OnTextReplaced(std::size_t, std::size_t, std::size_t) {}

// Called after the whole text has been exchanged by SetText or undo, before the selection is
// adjusted to it.
void Edit::OnTextReset() {}

// Replaces the selection, or inserts at the caret when it is empty. The text is first cut to one
// line where needed, then changed in case, then shortened to the limit. Returns false, with text
// and undo state untouched, if nothing would be inserted or removed.
bool Edit::ReplaceSelection(std::wstring text, bool notify, bool canUndo)
{
    if (!Multiline()) {
        const auto cut = text.find_first_of(L"\r\n");
        if (cut != std::wstring::npos)
            text.resize(cut);
    }
    if (Style() & ES_UPPERCASE)
        for (auto& c : text)
            c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    if (Style() & ES_LOWERCASE)
        for (auto& c : text)
            c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    const std::size_t start = SelStart();
    const std::size_t removed = SelEnd() - start;
    // The selected characters count as free space: 10 characters with 3 selected under a limit of
    // 8 leave room for 1. A text already beyond the limit yields 0 instead of wrapping the
    // unsigned subtraction.
    const std::size_t room = text_.size() - removed >= limit_ ? 0 : limit_ - (text_.size() - removed);
    bool truncated = false;
    if (text.size() > room) {
        text.resize(room);
        truncated = true;
    }
    if (truncated && notify)
        NotifyCommand(EN_MAXTEXT);
    if (text.empty() && removed == 0)
        return false;
    // Undo has a single level and stores the complete text, so this snapshot must be taken before
    // the replacement.
    if (canUndo) {
        undoText_ = text_;
        undoCaret_ = caret_;
        canUndo_ = true;
    }
    text_.replace(start, removed, text);
    OnTextReplaced(start, removed, text.size());
    anchor_ = caret_ = start + text.size();
    modified_ = true;
    // Goes through Default rather than being sent to the window: Handle would answer WM_SETTEXT
    // with SetText and reset the caret, scrolling and undo state.
    Default(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text_.c_str()));
    ScrollToCaret();
    Redraw(false);
    if (notify)
        NotifyTextChanged();
    return true;
}

// Enter that reaches a single-line edit of a dialog without the dialog manager seeing it first
// (a message loop that does not call IsDialogMessage) still presses the default button.
void Edit::PressDefaultButton()
{
    HWND dialog = Parent();
    wchar_t cls[16]{};
    // #32770 is the window class of standard dialogs; another parent need not understand
    // DM_GETDEFID.
    if (!dialog || !GetClassNameW(dialog, cls, 16) || std::wstring(cls) != L"#32770")
        return;
    const LRESULT id = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(id) != DC_HASDEFID)
        return;
    // Sends the same WM_COMMAND the parent would get from a click on the button.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(LOWORD(id), BN_CLICKED),
        reinterpret_cast<LPARAM>(GetDlgItem(dialog, LOWORD(id))));
}

void Edit::NotifyTextChanged()
{
    NotifyCommand(EN_UPDATE);
    // The parent may destroy the control while handling EN_UPDATE, so EN_CHANGE goes out only if
    // the window still exists.
    if (IsWindow(hwnd_))
        NotifyCommand(EN_CHANGE);
}

// Replaces the whole text and starts afresh: caret and scrolling at the beginning, unmodified,
// nothing to undo. Unlike ReplaceSelection it applies neither the length limit nor case
// conversion, and it sends no notification; the WM_SETTEXT handler does that.
void Edit::SetText(const std::wstring& text)
{
    // Without a line break find_first_of returns npos, and substr then keeps the whole text.
    text_ = Multiline() ? text : text.substr(0, text.find_first_of(L"\r\n"));
    OnTextReset();
    anchor_ = caret_ = 0;
    scrollX_ = 0;
    firstLine_ = 0;
    modified_ = false;
    canUndo_ = false;
    UpdateScrollBars();
    UpdateCaret();
    Redraw();
}

LRESULT Edit::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    switch (message) {
    case WM_NCCREATE: {
        const LRESULT r = Default(message, wParam, lParam);
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        // The name may be a resource ordinal instead of a string pointer, which must not be
        // dereferenced.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            text_ = cs->lpszName;
        if (!Multiline()) {
            const auto cut = text_.find_first_of(L"\r\n");
            if (cut != std::wstring::npos)
                text_.resize(cut);
        }
        return r;
    }
    case WM_CREATE:
        wantsScrollBar_ = (Style() & WS_VSCROLL) != 0;
        UpdateScrollBars();
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // Only ES_WANTRETURN claims all keys; without it, even a multi-line edit leaves Enter to
        // the dialog manager.
        if (Multiline() || (Style() & ES_WANTRETURN))
            code |= (Style() & ES_WANTRETURN) ? DLGC_WANTALLKEYS : 0;
        return code;
    }
    case WM_SETTEXT: {
        Default(message, wParam, lParam);
        auto* text = reinterpret_cast<LPCWSTR>(lParam);
        SetText(text ? text : L"");
        NotifyTextChanged();
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        // wParam counts the terminator, so a buffer of 5 receives at most 4 characters. The check
        // for 0 above keeps this subtraction from wrapping.
        const std::size_t count = std::min<std::size_t>(text_.size(), wParam - 1);
        std::copy_n(text_.begin(), count, buffer);
        buffer[count] = 0;
        return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(text_.size());
    case WM_SIZE:
        // A new width can change the wrapping, so the caret's row and the scroll range are worked
        // out again.
        ScrollToCaret();
        UpdateScrollBars();
        Redraw();
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself; erasing first would only cause flicker.
        return 1;
    case WM_PAINT: {
        PaintScope paint(hwnd_, Font());
        if (paint.dc())
            Paint(paint.dc());
        return 0;
    }
    case WM_SETFONT: {
        const LRESULT r = Control::Handle(message, wParam, lParam);
        // The caret takes the new line height, and the text moves under it.
        if (Focused()) {
            CreateCaret(hwnd_, nullptr, 1, LineHeight());
            ScrollToCaret();
            ShowCaret(hwnd_);
        } else {
            ScrollToCaret();
        }
        return r;
    }
    case WM_SETFOCUS:
        CreateCaret(hwnd_, nullptr, 1, LineHeight());
        UpdateCaret();
        ShowCaret(hwnd_);
        Redraw(false);
        NotifyCommand(EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        HideCaret(hwnd_);
        DestroyCaret();
        Redraw(false);
        NotifyCommand(EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        // Focus comes first, because UpdateCaret ignores a window that does not have it.
        if (!Focused())
            SetFocus(hwnd_);
        const std::size_t at = IndexAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        MoveCaret(at, (wParam & MK_SHIFT) != 0);
        SetCapture(hwnd_);
        // Set after SetCapture, so that a WM_CAPTURECHANGED arriving during that call cannot end
        // the drag.
        tracking_ = true;
        return 0;
    }
    case WM_MOUSEMOVE:
        if (tracking_)
            MoveCaret(IndexAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), true);
        return 0;
    case WM_LBUTTONUP:
        if (tracking_) {
            tracking_ = false;
            if (GetCapture() == hwnd_)
                ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        tracking_ = false;
        return 0;
    case WM_LBUTTONDBLCLK: {
        const std::size_t at = IndexAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        std::size_t start = at;
        // Grows both ways from the click: in "foo bar", index 5 selects 4 to 7. Where no word
        // touches the position, the selection stays empty.
        while (start > 0 && IsWordChar(text_[start - 1]))
            --start;
        std::size_t end = at;
        while (end < text_.size() && IsWordChar(text_[end]))
            ++end;
        SetSelection(start, end);
        return 0;
    }
    case WM_MOUSEWHEEL:
        if (Multiline()) {
            // One notch forward is a delta of 120 and gives -3, three rows up. EM_LINESCROLL does
            // the clamping.
            const int lines = -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3;
            SendMessageW(hwnd_, EM_LINESCROLL, 0, lines);
            return 0;
        }
        return Default(message, wParam, lParam);
    case WM_VSCROLL: {
        if (!Multiline())
            return 0;
        const int visible = std::max(1, static_cast<int>((ClientRect().bottom - FormatRect().top) / std::max(1, LineHeight())));
        int delta = 0;
        switch (LOWORD(wParam)) {
        case SB_LINEUP: delta = -1; break;
        case SB_LINEDOWN: delta = 1; break;
        case SB_PAGEUP: delta = -visible; break;
        case SB_PAGEDOWN: delta = visible; break;
        case SB_TOP: delta = -firstLine_; break;
        // May overshoot the last page; EM_LINESCROLL clamps the result.
        case SB_BOTTOM: delta = static_cast<int>(Lines().size()); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The position is read from the scroll bar because the one packed in wParam has only
            // 16 bits.
            SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(hwnd_, SB_VERT, &si);
            delta = si.nTrackPos - firstLine_;
            break;
        }
        default: break;
        }
        SendMessageW(hwnd_, EM_LINESCROLL, 0, delta);
        return 0;
    }
    case WM_KEYDOWN: {
        const auto lines = Lines();
        const std::size_t line = LineOf(caret_);
        switch (wParam) {
        case VK_LEFT:
            // Without Shift, an existing selection collapses to its left end and the caret goes no
            // further.
            if (!shift && anchor_ != caret_)
                MoveCaret(SelStart(), false);
            else if (caret_ > 0) {
                std::size_t to = control ? WordStart(caret_) : caret_ - 1;
                // A \r\n pair is crossed in one step, as if it were a single character.
                if (!control && to > 0 && text_[to] == L'\n' && text_[to - 1] == L'\r')
                    --to;
                MoveCaret(to, shift);
            }
            return 0;
        case VK_RIGHT:
            if (!shift && anchor_ != caret_)
                MoveCaret(SelEnd(), false);
            else if (caret_ < text_.size()) {
                std::size_t to = control ? WordEnd(caret_) : caret_ + 1;
                if (!control && text_[caret_] == L'\r' && to < text_.size() && text_[to] == L'\n')
                    ++to;
                MoveCaret(to, shift);
            }
            return 0;
        case VK_HOME:
            MoveCaret(control ? 0 : lines[line].start, shift);
            return 0;
        case VK_END:
            MoveCaret(control ? text_.size() : lines[line].start + lines[line].length, shift);
            return 0;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT: {
            if (!Multiline())
                return 0;
            const int visible = std::max(1, static_cast<int>((ClientRect().bottom - FormatRect().top) / std::max(1, LineHeight())));
            const int step = (wParam == VK_UP || wParam == VK_DOWN) ? 1 : visible;
            const int sign = (wParam == VK_UP || wParam == VK_PRIOR) ? -1 : 1;
            // Clamping makes the target equal the current row at the top or bottom, and the caret
            // then stays where it is.
            const int target = std::clamp(static_cast<int>(line) + sign * step, 0, static_cast<int>(lines.size()) - 1);
            const RECT f = FormatRect();
            // Uses the caret's pixel position, not its character count, so the caret lands below
            // or above the same spot in a proportional font.
            const POINT p{f.left + XOf(caret_) - scrollX_, f.top + (target - firstLine_) * LineHeight()};
            MoveCaret(target == static_cast<int>(line) ? caret_ : IndexAt(p), shift);
            return 0;
        }
        case VK_DELETE:
            if (ReadOnly())
                return 0;
            if (shift) {
                SendMessageW(hwnd_, WM_CUT, 0, 0);
                return 0;
            }
            // With nothing selected, the next character or \r\n pair is selected first, so
            // ReplaceSelection has one case to handle. At the end of the text the selection stays
            // empty and nothing happens.
            if (anchor_ == caret_ && caret_ < text_.size()) {
                std::size_t end = caret_ + 1;
                if (text_[caret_] == L'\r' && end < text_.size() && text_[end] == L'\n')
                    ++end;
                anchor_ = end;
            }
            ReplaceSelection(L"", true, true);
            return 0;
        case VK_INSERT:
            if (control)
                SendMessageW(hwnd_, WM_COPY, 0, 0);
            else if (shift)
                SendMessageW(hwnd_, WM_PASTE, 0, 0);
            return 0;
        case VK_RETURN:
            if (!Multiline())
                PressDefaultButton();
            // A multi-line edit inserts its line break when the matching WM_CHAR arrives, not
            // here.
            return 0;
        default:
            return 0;
        }
    }
    case WM_CHAR: {
        wchar_t c = static_cast<wchar_t>(wParam);
        // A character beyond the Basic Multilingual Plane comes as a surrogate pair, as on
        // Windows; the text holds it as the one character it is.
        if (c >= 0xD800 && c <= 0xDBFF) {
            highSurrogate_ = c;
            return 0;
        }
        if (c >= 0xDC00 && c <= 0xDFFF) {
            // A low half without a preceding high half is dropped.
            if (!highSurrogate_)
                return 0;
            // For example, D83D and DE00 give 10000 + F400 + 200 = 1F600, all hexadecimal. The
            // result needs a wchar_t wider than 16 bits.
            c = static_cast<wchar_t>(0x10000 + ((highSurrogate_ - 0xD800) << 10) + (c - 0xDC00));
        }
        highSurrogate_ = 0;
        // Ctrl with a letter arrives as the letter's position in the alphabet, such as 3 for
        // Ctrl+C. These are handled before the read-only test so that select all and copy still
        // work there.
        switch (c) {
        case 1: SetSelection(0, text_.size()); return 0;
        case 3: SendMessageW(hwnd_, WM_COPY, 0, 0); return 0;
        case 22: SendMessageW(hwnd_, WM_PASTE, 0, 0); return 0;
        case 24: SendMessageW(hwnd_, WM_CUT, 0, 0); return 0;
        case 26: SendMessageW(hwnd_, WM_UNDO, 0, 0); return 0;
        default: break;
        }
        if (ReadOnly()) {
            if (c >= 32)
                MessageBeep(0);
            return 0;
        }
        if (c == 8) {
            // Mirrors the Delete key: selects the previous character or \r\n pair, then removes it
            // as a selection.
            if (anchor_ == caret_ && caret_ > 0) {
                std::size_t start = caret_ - 1;
                if (start > 0 && text_[start] == L'\n' && text_[start - 1] == L'\r')
                    --start;
                anchor_ = start;
            }
            ReplaceSelection(L"", true, true);
            return 0;
        }
        if (c == L'\r' || c == L'\n') {
            if (Multiline())
                ReplaceSelection(L"\r\n", true, true);
            return 0;
        }
        if (c == L'\t') {
            if (Multiline())
                ReplaceSelection(L"\t", true, true);
            return 0;
        }
        if (c < 32)
            return 0;
        // Applies to typed characters only; pasted text goes straight to ReplaceSelection, which
        // does not test for digits.
        if ((Style() & ES_NUMBER) && (c < L'0' || c > L'9')) {
            MessageBeep(0);
            return 0;
        }
        // False here means the text is at its limit and no selection makes room.
        if (!ReplaceSelection(std::wstring(1, c), true, true))
            MessageBeep(0);
        return 0;
    }
    case WM_COPY:
    case WM_CUT:
        // A password is not put on the clipboard, and an empty selection leaves the clipboard
        // content alone.
        if ((Style() & ES_PASSWORD) || anchor_ == caret_)
            return 0;
        SetClipboardText(text_.substr(SelStart(), SelEnd() - SelStart()), hwnd_);
        // In a read-only control, cutting only copies.
        if (message == WM_CUT && !ReadOnly())
            ReplaceSelection(L"", true, true);
        return 0;
    case WM_PASTE:
        if (!ReadOnly())
            ReplaceSelection(ClipboardText(), true, true);
        return 0;
    case WM_CLEAR:
        if (!ReadOnly() && anchor_ != caret_)
            ReplaceSelection(L"", true, true);
        return 0;
    case WM_UNDO:
    case EM_UNDO: {
        if (!canUndo_)
            return FALSE;
        std::wstring redo = text_;
        const std::size_t redoCaret = caret_;
        text_ = undoText_;
        OnTextReset();
        // The text before the undo becomes the new undo text and canUndo_ stays set, so a second
        // undo restores it.
        undoText_ = std::move(redo);
        undoCaret_ = redoCaret;
        anchor_ = caret_ = std::min(undoCaret_, text_.size());
        Default(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text_.c_str()));
        ScrollToCaret();
        Redraw(false);
        NotifyTextChanged();
        return TRUE;
    }
    case EM_CANUNDO:
        return canUndo_ ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
        canUndo_ = false;
        return 0;
    case EM_GETSEL: {
        const DWORD start = static_cast<DWORD>(SelStart());
        const DWORD end = static_cast<DWORD>(SelEnd());
        // The pointers receive full 32-bit positions; the return value packs both into 16 bits
        // each, capped at 0xFFFF.
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = start;
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = end;
        return MAKELONG(std::min<DWORD>(start, 0xFFFF), std::min<DWORD>(end, 0xFFFF));
    }
    case EM_SETSEL: {
        // The cast through int makes -1 negative even when the message parameter is 64 bits wide.
        const auto start = static_cast<long long>(static_cast<int>(wParam));
        const auto end = static_cast<long long>(static_cast<int>(lParam));
        // A negative start drops the selection at the caret. A negative end means the end of the
        // text, so 0 and -1 select everything.
        if (start < 0) {
            SetSelection(caret_, caret_);
            return 0;
        }
        const std::size_t s = static_cast<std::size_t>(start);
        const std::size_t e = end < 0 ? text_.size() : static_cast<std::size_t>(end);
        SetSelection(s, e);
        return 0;
    }
    case EM_REPLACESEL: {
        auto* text = reinterpret_cast<LPCWSTR>(lParam);
        ReplaceSelection(text ? text : L"", true, wParam != 0);
        return 0;
    }
    case EM_LIMITTEXT:
        // Zero stands for the largest limit, not for an empty text.
        limit_ = wParam ? static_cast<std::size_t>(wParam) : 0x7FFFFFFE;
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(limit_);
    case EM_GETMODIFY:
        return modified_ ? TRUE : FALSE;
    case EM_SETMODIFY:
        modified_ = wParam != 0;
        return 0;
    case EM_SETREADONLY: {
        const DWORD style = wParam ? (Style() | ES_READONLY) : (Style() & ~ES_READONLY);
        SetWindowLongW(hwnd_, GWL_STYLE, static_cast<LONG>(style));
        Redraw();
        return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
        passwordChar_ = static_cast<wchar_t>(wParam);
        const DWORD style = wParam ? (Style() | ES_PASSWORD) : (Style() & ~ES_PASSWORD);
        SetWindowLongW(hwnd_, GWL_STYLE, static_cast<LONG>(style));
        ScrollToCaret();
        Redraw();
        return 0;
    }
    case EM_GETPASSWORDCHAR:
        return (Style() & ES_PASSWORD) ? passwordChar_ : 0;
    case EM_SETMARGINS:
        if (wParam & EC_LEFTMARGIN)
            margins_.left = LOWORD(lParam);
        if (wParam & EC_RIGHTMARGIN)
            margins_.right = HIWORD(lParam);
        ScrollToCaret();
        Redraw();
        return 0;
    case EM_GETMARGINS:
        return MAKELONG(margins_.left, margins_.right);
    case EM_GETRECT:
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = FormatRect();
        return 0;
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(Lines().size());
    case EM_GETFIRSTVISIBLELINE:
        return Multiline() ? firstLine_ : 0;
    case EM_LINEINDEX: {
        const auto lines = Lines();
        // A negative line number asks for the caret's row; one past the last row yields -1.
        const int line = static_cast<int>(wParam) < 0 ? static_cast<int>(LineOf(caret_)) : static_cast<int>(wParam);
        return line < static_cast<int>(lines.size()) ? static_cast<LRESULT>(lines[static_cast<std::size_t>(line)].start) : -1;
    }
    case EM_LINEFROMCHAR:
        return static_cast<LRESULT>(LineOf(static_cast<int>(wParam) < 0 ? caret_ : std::min<std::size_t>(wParam, text_.size())));
    case EM_LINELENGTH: {
        const auto lines = Lines();
        const std::size_t at = static_cast<int>(wParam) < 0 ? caret_ : std::min<std::size_t>(wParam, text_.size());
        return static_cast<LRESULT>(lines[LineOf(at)].length);
    }
    case EM_GETLINE: {
        const auto lines = Lines();
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        if (!buffer || wParam >= lines.size())
            return 0;
        // The first WORD of the buffer holds its size in characters.
        const std::size_t room = *reinterpret_cast<const WORD*>(buffer);
        const Line& l = lines[wParam];
        // No terminating null is written, so the caller has to use the returned count.
        const std::size_t count = std::min(room, l.length);
        std::copy_n(text_.begin() + static_cast<std::ptrdiff_t>(l.start), count, buffer);
        return static_cast<LRESULT>(count);
    }
    case EM_LINESCROLL: {
        if (!Multiline())
            return FALSE;
        const int visible = std::max(1, static_cast<int>((ClientRect().bottom - FormatRect().top) / std::max(1, LineHeight())));
        const int count = static_cast<int>(Lines().size());
        // The upper bound keeps the last page full: 20 rows with 8 visible stop at row 12. The
        // caret keeps its index and may scroll out of view.
        firstLine_ = std::clamp(firstLine_ + static_cast<int>(lParam), 0, std::max(0, count - visible));
        scrollX_ = std::max(0, scrollX_ + static_cast<int>(wParam) * MeasureText(Font(), L"x"));
        UpdateScrollBars();
        UpdateCaret();
        Redraw(false);
        return TRUE;
    }
    case EM_SCROLLCARET:
        ScrollToCaret();
        Redraw(false);
        return TRUE;
    case EM_SCROLL: {
        const int before = firstLine_;
        SendMessageW(hwnd_, WM_VSCROLL, LOWORD(wParam), 0);
        // Reports the rows actually moved after clamping. This works because SendMessageW returns
        // only once the scrolling is done.
        return MAKELONG(firstLine_ - before, TRUE);
    }
    case EM_POSFROMCHAR: {
        const std::size_t at = std::min<std::size_t>(wParam, text_.size());
        const RECT f = FormatRect();
        const int x = f.left + AlignOffset() + XOf(at) - scrollX_;
        const int y = f.top + (static_cast<int>(LineOf(at)) - firstLine_) * LineHeight();
        return MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y));
    }
    case EM_CHARFROMPOS: {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const std::size_t at = IndexAt(p);
        return MAKELONG(static_cast<WORD>(at), static_cast<WORD>(LineOf(at)));
    }
    default:
        return Control::Handle(message, wParam, lParam);
    }
}

// Draws the rows from firstLine_ down to the bottom of the client area, each in normal colours
// first, with the selected part painted over it.
void Edit::PaintText(HDC dc, const RECT& f, COLORREF textColor, COLORREF background)
{
    const auto lines = Lines();
    const int lh = LineHeight();
    const bool showSelection = anchor_ != caret_ && (Focused() || (Style() & ES_NOHIDESEL));
    const RECT client = ClientRect();
    const int xAlign = AlignOffset();
    // Clips sideways to the format rectangle, so scrolled text stays out of the margins, but
    // vertically to the client area, so a partly visible last row still shows.
    HRGN clip = CreateRectRgn(f.left, client.top, f.right, client.bottom);
    SelectClipRgn(dc, clip);
    for (std::size_t i = static_cast<std::size_t>(std::max(0, firstLine_)); i < lines.size(); ++i) {
        const int y = f.top + (static_cast<int>(i) - firstLine_) * lh;
        if (y >= client.bottom)
            break;
        const Line& line = lines[i];
        const int x = f.left - scrollX_ + xAlign;
        const std::wstring shown = Shown(line.start, line.length);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, textColor);
        TextOut(dc, x, y, shown.c_str(), static_cast<int>(shown.size()));
        if (!showSelection)
            continue;
        const std::size_t s = std::max(SelStart(), line.start);
        const std::size_t e = std::min(SelEnd(), line.start + line.length);
        // A row without selected characters is still marked when the selection runs across its
        // break. An empty row at 5 inside the selection 2 to 9 has s = e = 5 and gets just the
        // 4-pixel strip.
        if (s > e || (s == e && !(SelEnd() > line.start + line.length && SelStart() <= line.start + line.length)))
            continue;
        const int x0 = x + XOf(s);
        int x1 = x + XOf(e);
        if (SelEnd() > line.start + line.length)
            x1 += 4; // the line break is part of the selection
        FillSolid(dc, RECT{x0, y, x1, y + lh}, GetSysColor(COLOR_HIGHLIGHT));
        const std::wstring part = Shown(s, e - s);
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOut(dc, x0, y, part.c_str(), static_cast<int>(part.size()));
    }
    (void)background;
    SelectClipRgn(dc, nullptr);
    // SelectClipRgn works on a copy of the region, so this handle still has to be deleted here.
    DeleteObject(clip);
}

void Edit::Paint(HDC dc)
{
    const bool grey = ReadOnly() || !Enabled();
    // Must run before the colours are read below, since the parent may set the text and background
    // colours in the DC. A read-only or disabled edit asks for the colours of a static control.
    HBRUSH brush = ParentColors(dc, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    const RECT client = ClientRect();
    FillRect(dc, &client, brush);
    const COLORREF textColor = Enabled() ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    PaintText(dc, FormatRect(), textColor, GetBkColor(dc));
}

void RegisterEdit()
{
    // CS_DBLCLKS is required for WM_LBUTTONDBLCLK to arrive, on which word selection depends.
    RegisterControlClass(WC_EDIT, &ControlProc<Edit>, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM, -1);
}

} // namespace vela::ui::controls
