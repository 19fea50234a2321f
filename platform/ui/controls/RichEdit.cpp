// "RichEdit20W" as far as the program's message log needs it: text with a colour and weight per
// character, a background colour, the extended selection messages and change events on request.

#include "controls/Edit.h"

#include <algorithm>

namespace vela::ui::controls {

namespace {

// Extends the plain edit control with a parallel array of character styles, so that text can vary
// in colour and weight. The base class owns the text and reports changes through OnTextReplaced
// and OnTextReset, which keep styles_ in step with text_. Formatting messages edit those styles,
// or the ones meant for later text. Extents measures and PaintText draws in runs of like
// characters; both must choose the same font for a character, or the caret drifts from the visible
// text.
struct CharStyle {
    COLORREF color = 0;
    // While CFE_AUTOCOLOR is set, PaintText ignores color and uses the text colour it is given.
    DWORD effects = CFE_AUTOCOLOR;

    bool operator==(const CharStyle&) const = default;
};

class RichEdit : public Edit {
public:
    explicit RichEdit(HWND hwnd)
        : Edit(hwnd)
    {
        // The same limit that EM_EXLIMITTEXT restores when given zero.
        limit_ = 32767;
    }

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_CREATE: {
            // The base handler runs first, so the styles are sized from whatever text it leaves
            // behind.
            const LRESULT r = Edit::Handle(message, wParam, lParam);
            styles_.assign(text_.size(), defaultStyle_);
            return r;
        }
        case EM_SETCHARFORMAT: {
            auto* cf = reinterpret_cast<const CHARFORMATW*>(lParam);
            // Larger sizes are accepted because the extended format structure begins with the same
            // fields.
            if (!cf || cf->cbSize < sizeof(CHARFORMATW))
                return FALSE;
            // Changes just the attributes named in dwMask. Colour and the automatic flag travel
            // together: CFM_COLOR without CFE_AUTOCOLOR in dwEffects switches the explicit colour
            // on. The weight and slant flags can be copied straight across because each CFM_ bit
            // has the same value as its CFE_ partner.
            auto apply = [cf](CharStyle& s) {
                if (cf->dwMask & CFM_COLOR) {
                    s.color = cf->crTextColor;
                    s.effects = (s.effects & ~CFE_AUTOCOLOR) | (cf->dwEffects & CFE_AUTOCOLOR);
                }
                const DWORD flags = cf->dwMask & (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT);
                s.effects = (s.effects & ~flags) | (cf->dwEffects & flags);
            };
            // Covers existing characters as well as both styles used for later text, so new text
            // matches the old.
            if (wParam & SCF_ALL) {
                for (auto& s : styles_)
                    apply(s);
                apply(defaultStyle_);
                apply(insertStyle_);
            } else if (wParam & SCF_SELECTION) {
                // With no selection the format waits in insertStyle_ for the next inserted text,
                // and the loop below does nothing. With a selection, insertStyle_ stays as it was.
                if (SelStart() == SelEnd())
                    apply(insertStyle_);
                for (std::size_t i = SelStart(); i < SelEnd() && i < styles_.size(); ++i)
                    apply(styles_[i]);
            } else {
                // Without a scope flag, existing characters keep their look and just later text is
                // affected.
                apply(defaultStyle_);
                apply(insertStyle_);
            }
            Redraw(false);
            return TRUE;
        }
        case EM_GETCHARFORMAT: {
            auto* cf = reinterpret_cast<CHARFORMATW*>(lParam);
            if (!cf || cf->cbSize < sizeof(CHARFORMATW))
                return 0;
            // A selection is represented by its first character, even when styles differ within
            // it. Without one, the style that new text would get is reported.
            const CharStyle s = wParam == SCF_DEFAULT ? defaultStyle_
                : SelStart() < styles_.size() && SelStart() != SelEnd() ? styles_[SelStart()] : insertStyle_;
            cf->dwMask = CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
            cf->dwEffects = s.effects;
            cf->crTextColor = s.color;
            return static_cast<LRESULT>(cf->dwMask);
        }
        case EM_SETBKGNDCOLOR: {
            const COLORREF old = background_;
            background_ = wParam ? CLR_DEFAULT : static_cast<COLORREF>(lParam);
            Redraw(false);
            // The default is translated to the real window colour, so the caller receives a usable
            // colour value.
            return static_cast<LRESULT>(old == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : old);
        }
        case EM_SETEVENTMASK: {
            const DWORD old = eventMask_;
            eventMask_ = static_cast<DWORD>(lParam);
            return static_cast<LRESULT>(old);
        }
        case EM_GETEVENTMASK:
            return static_cast<LRESULT>(eventMask_);
        case EM_EXSETSEL: {
            auto* range = reinterpret_cast<const CHARRANGE*>(lParam);
            if (!range)
                return 0;
            // A negative cpMax means the end of the text, and a negative cpMin collapses the range
            // onto its end. So 0 and -1 select everything, while -1 and -1 put the caret after the
            // last character.
            const std::size_t end = range->cpMax < 0 ? text_.size() : static_cast<std::size_t>(range->cpMax);
            const std::size_t start = range->cpMin < 0 ? end : static_cast<std::size_t>(range->cpMin);
            SetSelection(start, end);
            return static_cast<LRESULT>(SelEnd());
        }
        case EM_EXGETSEL: {
            auto* range = reinterpret_cast<CHARRANGE*>(lParam);
            if (range) {
                range->cpMin = static_cast<LONG>(SelStart());
                range->cpMax = static_cast<LONG>(SelEnd());
            }
            return 0;
        }
        case EM_EXLIMITTEXT:
            limit_ = lParam ? static_cast<std::size_t>(lParam) : 32767;
            return 0;
        case EM_EXLINEFROMCHAR:
            // Indexes past the text are treated as its end.
            return static_cast<LRESULT>(LineOf(std::min<std::size_t>(static_cast<std::size_t>(lParam), text_.size())));
        case EM_GETTEXTLENGTHEX:
            return static_cast<LRESULT>(text_.size());
        case EM_GETTEXTRANGE: {
            auto* range = reinterpret_cast<TEXTRANGEW*>(lParam);
            if (!range || !range->lpstrText || range->chrg.cpMin < 0)
                return 0;
            // Both ends are clamped to the text, and the end never precedes the start. For ten
            // characters, a request for 4 to 20 copies six and returns 6. The caller's buffer
            // needs room for one more character, the terminating zero.
            const std::size_t start = std::min<std::size_t>(static_cast<std::size_t>(range->chrg.cpMin), text_.size());
            const std::size_t end = range->chrg.cpMax < 0 ? text_.size()
                                                           : std::clamp<std::size_t>(static_cast<std::size_t>(range->chrg.cpMax), start, text_.size());
            std::copy(text_.begin() + static_cast<std::ptrdiff_t>(start), text_.begin() + static_cast<std::ptrdiff_t>(end), range->lpstrText);
            range->lpstrText[end - start] = 0;
            return static_cast<LRESULT>(end - start);
        }
        case EM_HIDESELECTION:
            hideSelection_ = wParam != 0;
            Redraw(false);
            return 0;
        default:
            return Edit::Handle(message, wParam, lParam);
        }
    }

private:
    void NotifyTextChanged() override
    {
        // The mask starts at zero, so the parent hears nothing until it asks with EM_SETEVENTMASK.
        // Its EN_UPDATE handler may destroy the window, hence the IsWindow test before EN_CHANGE.
        if (eventMask_ & ENM_UPDATE)
            NotifyCommand(EN_UPDATE);
        if ((eventMask_ & ENM_CHANGE) && IsWindow(hwnd_))
            NotifyCommand(EN_CHANGE);
    }

    void OnTextReplaced(std::size_t start, std::size_t removed, std::size_t inserted) override
    {
        // Clamping keeps the erase within the array. With 10 styles, start 8, removed 5 and
        // inserted 3, two are erased and three added, leaving 11. Inserted characters take
        // insertStyle_.
        start = std::min(start, styles_.size());
        removed = std::min(removed, styles_.size() - start);
        styles_.erase(styles_.begin() + static_cast<std::ptrdiff_t>(start),
            styles_.begin() + static_cast<std::ptrdiff_t>(start + removed));
        styles_.insert(styles_.begin() + static_cast<std::ptrdiff_t>(start), inserted, insertStyle_);
    }

    // Wholly new text has no earlier formatting to keep, so it starts in the default style;
    // insertStyle_ is left alone.
    void OnTextReset() override { styles_.assign(text_.size(), defaultStyle_); }

    bool BoldAt(std::size_t index) const
    {
        return ((index < styles_.size() ? styles_[index] : defaultStyle_).effects & CFE_BOLD) != 0;
    }

    // Copies the current font's description and changes the weight alone. The caller owns the
    // returned font and must delete it.
    HFONT CreateBoldFont() const
    {
        LOGFONTW lf{};
        GetObject(Font(), sizeof lf, &lf);
        lf.lfWeight = FW_BOLD;
        return CreateFontIndirect(&lf);
    }

    // Bold runs are wider: the caret and clicks follow the text as PaintText draws it.
    std::vector<int> Extents(const Line& line) const override
    {
        // Entry i holds the distance from the line's start to the right edge of character i.
        // Widths of 7 and 14 in a regular run followed by 8 and 16 in a bold one give 7, 14, 22,
        // 30.
        std::vector<int> dx(line.length);
        if (line.length == 0)
            return dx;
        HDC dc = CreateCompatibleDC(nullptr);
        HFONT bold = nullptr;
        HGDIOBJ old = SelectObject(dc, Font());
        int x = 0;
        std::size_t run = line.start;
        const std::size_t end = line.start + line.length;
        while (run < end) {
            std::size_t next = run + 1;
            const bool isBold = BoldAt(run);
            // Weight alone splits the runs here, since it is the one attribute for which PaintText
            // changes the font.
            while (next < end && BoldAt(next) == isBold)
                ++next;
            if (isBold && !bold)
                bold = CreateBoldFont();
            SelectObject(dc, isBold ? static_cast<HGDIOBJ>(bold) : static_cast<HGDIOBJ>(Font()));
            const std::wstring piece = text_.substr(run, next - run);
            std::vector<int> part(piece.size());
            SIZE size{};
            GetTextExtentExPoint(dc, piece.c_str(), static_cast<int>(piece.size()), 0, nullptr, part.data(), &size);
            for (std::size_t i = 0; i < part.size(); ++i)
                dx[run - line.start + i] = x + part[i];
            x += size.cx;
            run = next;
        }
        // The original font goes back first, because a font must not be deleted while it is
        // selected into a device context.
        SelectObject(dc, old);
        DeleteDC(dc);
        if (bold)
            DeleteObject(bold);
        return dx;
    }

    void PaintText(HDC dc, const RECT& f, COLORREF textColor, COLORREF) override
    {
        const RECT client = ClientRect();
        // A rich edit keeps a window background when read-only, unlike a plain edit.
        FillSolid(dc, client, background_ != CLR_DEFAULT ? background_ : GetSysColor(COLOR_WINDOW));
        const auto lines = Lines();
        const int lh = LineHeight();
        // The highlight needs a non-empty selection that isn't hidden, plus either the focus or
        // ES_NOHIDESEL.
        const bool showSelection = !hideSelection_ && anchor_ != caret_ && (Focused() || (Style() & ES_NOHIDESEL));
        HFONT bold = nullptr;
        // Clips sideways to the text area, so scrolled text can't spill into the margins.
        // SelectClipRgn works on a copy, so the region still has to be deleted here.
        HRGN clip = CreateRectRgn(f.left, client.top, f.right, client.bottom);
        SelectClipRgn(dc, clip);
        SetBkMode(dc, TRANSPARENT);
        for (std::size_t i = static_cast<std::size_t>(std::max(0, firstLine_)); i < lines.size(); ++i) {
            const int y = f.top + (static_cast<int>(i) - firstLine_) * lh;
            if (y >= client.bottom)
                break;
            const Line& line = lines[i];
            int x = f.left - scrollX_;
            std::size_t run = line.start;
            const std::size_t end = line.start + line.length;
            while (run < end) {
                std::size_t next = run + 1;
                const bool selected = showSelection && run >= SelStart() && run < SelEnd();
                const CharStyle style = run < styles_.size() ? styles_[run] : defaultStyle_;
                // A run ends where the style changes or the selection begins or ends, so one piece
                // needs a single font and colour.
                while (next < end && (next < styles_.size() ? styles_[next] : defaultStyle_) == style &&
                    (showSelection && next >= SelStart() && next < SelEnd()) == selected)
                    ++next;
                const std::wstring piece = text_.substr(run, next - run);
                // Stays null for regular text, whose font is already selected; the bold font is
                // swapped out again after its run.
                HGDIOBJ old = nullptr;
                if (style.effects & CFE_BOLD) {
                    if (!bold)
                        bold = CreateBoldFont();
                    old = SelectObject(dc, bold);
                }
                SIZE size{};
                GetTextExtentPoint32(dc, piece.c_str(), static_cast<int>(piece.size()), &size);
                // The selection colour set below overrides both the automatic and the explicit
                // colour.
                COLORREF color = (style.effects & CFE_AUTOCOLOR) ? textColor : style.color;
                if (selected) {
                    FillSolid(dc, RECT{x, y, x + size.cx, y + lh}, GetSysColor(COLOR_HIGHLIGHT));
                    color = GetSysColor(COLOR_HIGHLIGHTTEXT);
                }
                SetTextColor(dc, color);
                TextOut(dc, x, y, piece.c_str(), static_cast<int>(piece.size()));
                if (old)
                    SelectObject(dc, old);
                x += size.cx;
                run = next;
            }
        }
        SelectClipRgn(dc, nullptr);
        DeleteObject(clip);
        if (bold)
            DeleteObject(bold);
    }

    std::vector<CharStyle> styles_; // one per character of text_
    CharStyle defaultStyle_;
    // Changed by formatting an empty selection, and used by OnTextReplaced for new characters.
    CharStyle insertStyle_;
    COLORREF background_ = CLR_DEFAULT;
    DWORD eventMask_ = 0;
    bool hideSelection_ = false;
};

} // namespace

void RegisterRichEdit()
{
    RegisterControlClass(RICHEDIT_CLASS, &ControlProc<RichEdit>, CS_DBLCLKS, IDC_IBEAM, -1);
}

} // namespace vela::ui::controls
