/*
 * Turns typed C++ calls into window messages or scroll-bar calls on the wrapped window and turns
 * the answers back into C++ types. The classes here declare no data fields, so what a getter
 * returns is asked from the control at that moment, and a window has to exist, through Create or
 * by attaching, before other calls mean anything. Convenience overloads fill a zeroed structure
 * and pass it to the overload that takes the structure, where mask bits tell the control which
 * fields count. Some messages pack two values into 16-bit halves while their siblings carry full
 * integers, so ranges differ between similar methods. Owner drawing runs the other way, from the
 * parent through OnChildNotify to the virtual hooks.
 */
#pragma once
// MFC's wrappers of the standard controls. Each is a CWnd over its window class; owner-drawn
// controls get DrawItem, MeasureItem, CompareItem and DeleteItem through OnChildNotify when
// their parent passes those messages on, as MFC does.

#include "mfc/GdiObjects.h"
#include "mfc/Wnd.h"
#include "mfc/CString.h"
#include "mfc/CTime.h"
#include "mfc/Collections.h"
#include "win/Controls.h"

#include <algorithm>

// A button of whatever kind its style says: push button, check box, radio button or group box
// share this one class and window class. The check methods mean something only for the kinds that
// have a check state, and what a programmatic change sets off is decided by the control, not here.
class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton() = default;
    BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_BUTTON, text, style, rect, parent, id);
    }
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(highlight)); }
    // The button kind and its BS_ flags occupy the low 16 bits of the window style; the mask drops
    // the WS_ bits above them. A style of 0x50010003, for example, gives 0x0003, which is
    // BS_AUTOCHECKBOX.
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
    // The image type goes in wParam and the handle in lParam. The answer is the image the button
    // showed before, so a caller that replaces a bitmap it made gets the old handle back here and
    // still has to dispose of it. SetIcon follows the same pattern with IMAGE_ICON.
    HBITMAP SetBitmap(HBITMAP bitmap) { return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap))); }
    HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, IMAGE_BITMAP)); }
    HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon))); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON)); }
    void Click() { SendMessage(BM_CLICK); }
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);

protected:
    // In MFC's protocol a TRUE return tells the parent that the message was dealt with here and
    // that *result, where one is given, is the answer to send back; FALSE lets the parent go on
    // with its own handling. An override in a derived class should call this one for messages it
    // does not know, or the item hooks stop being reached.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic() = default;
    // The default id 0xFFFF is IDC_STATIC (-1) cut to 16 bits, the customary id of labels that are
    // not looked up later. Statics that share it can't be told apart by GetDlgItem, so a label
    // whose text or picture changes at run time needs an id of its own.
    BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF)
    {
        return CWnd::Create(WC_STATIC, text, style, rect, parent, id);
    }
    HBITMAP SetBitmap(HBITMAP bitmap) { return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap))); }
    HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
    // Unlike SetBitmap, this uses the icon-only message, which takes the handle in wParam and no
    // image type. Swapping the message for STM_SETIMAGE means moving the handle to lParam as well.
    HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon))); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// Positions in this class are character indexes from the start of the whole text, line breaks
// included, and lines count from 0. Text goes in and out through the CWnd base; the methods here
// deal with the selection, limits, undo and line geometry.
class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_EDIT, nullptr, style, rect, parent, id);
    }
    // Both ends come back in one DWORD, start in the low word and end in the high word, so this
    // form can express positions up to 65535 only. The overload with two references passes
    // pointers to full 32-bit values and is the one for long text.
    DWORD GetSel() const { return static_cast<DWORD>(SendMessage(EM_GETSEL)); }
    void GetSel(int& start, int& end) const
    {
        DWORD s = 0, e = 0;
        SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        start = static_cast<int>(s);
        end = static_cast<int>(e);
    }
    // An end of -1 means the end of the text, so SetSel(0, -1) selects everything, and a start of
    // -1 drops the selection. EM_SETSEL by itself does not bring the caret into view, hence the
    // second message, which noScroll leaves out.
    void SetSel(int start, int end, BOOL noScroll = FALSE)
    {
        SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
        if (!noScroll)
            SendMessage(EM_SCROLLCARET);
    }
    void SetSel(DWORD selection, BOOL noScroll = FALSE)
    {
        // The halves go through SHORT so that 0xFFFF becomes -1 again. MAKELONG(0, -1), that is
        // 0xFFFF0000, unpacks to start 0 and end -1 and selects all; without the signed cast the
        // end would be 65535. The price is that positions above 32767 turn negative, so those need
        // the overload with two ints.
        SetSel(static_cast<SHORT>(LOWORD(selection)), static_cast<SHORT>(HIWORD(selection)), noScroll);
    }
    void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text)); }
    // A limit of 0 does not forbid typing: it stands for the largest limit the control supports.
    // The limit concerns what the user enters; text the program sets may be longer.
    void LimitText(int chars = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(chars)); }
    void SetLimitText(UINT chars) { SendMessage(EM_SETLIMITTEXT, chars); }
    UINT GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
    void Cut() { SendMessage(WM_CUT); }
    void Copy() { SendMessage(WM_COPY); }
    void Paste() { SendMessage(WM_PASTE); }
    void Clear() { SendMessage(WM_CLEAR); }
    BOOL Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
    BOOL CanUndo() const { return static_cast<BOOL>(SendMessage(EM_CANUNDO)); }
    void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
    BOOL GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
    void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, modified); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
    void SetPasswordChar(wchar_t ch) { SendMessage(EM_SETPASSWORDCHAR, ch); }
    wchar_t GetPasswordChar() const { return static_cast<wchar_t>(SendMessage(EM_GETPASSWORDCHAR)); }
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
    // Gives the index of a line's first character. The default -1 asks for the line that holds the
    // caret, and an answer of -1 means there is no such line.
    int LineIndex(int line = -1) const { return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line))); }
    // Takes a character index, not a line number: the answer is the length of the line that
    // contains that character. For the length of line n, call LineLength(LineIndex(n)). Passing n
    // itself would measure whichever line holds character n, usually the first one.
    int LineLength(int index = -1) const { return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(index))); }
    int LineFromChar(int index = -1) const { return static_cast<int>(SendMessage(EM_LINEFROMCHAR, static_cast<WPARAM>(index))); }
    // EM_GETLINE has no length parameter: the control reads the buffer's capacity from its first
    // WORD, so that word is written just before the message goes out and is then overwritten by
    // the text. Capacities above 0xFFFF are clamped because they would not fit the word. The early
    // return keeps that write away from a null or empty buffer.
    int GetLine(int line, LPWSTR buffer, int maxLength) const
    {
        if (!buffer || maxLength <= 0)
            return 0;
        *reinterpret_cast<WORD*>(buffer) = static_cast<WORD>(std::min(maxLength, 0xFFFF));
        // The count returned is the number of characters copied. The message does not promise a
        // terminating null, so the caller should use this count to end the string, and leave room
        // for the null when sizing the buffer.
        return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer)));
    }
    // The argument order is the reverse of the message's: horizontal characters travel in wParam
    // and lines in lParam. Both are relative amounts, and negative values scroll back.
    void LineScroll(int lines, int chars = 0) { SendMessage(EM_LINESCROLL, static_cast<WPARAM>(chars), lines); }
    int GetFirstVisibleLine() const { return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE)); }
    // Both flags are sent, so both margins change in each call. To alter one side, pass the
    // present value for the other.
    void SetMargins(UINT left, UINT right) { SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(left, right)); }
    void GetRect(LPRECT rect) const { SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(rect)); }
    CPoint PosFromChar(UINT index) const
    {
        const LRESULT r = SendMessage(EM_POSFROMCHAR, index);
        // The words are read as signed because a character scrolled out of view lies at negative
        // client coordinates. An x of -5 arrives as 0xFFFB and would read as 65531 without the
        // SHORT cast.
        return CPoint(static_cast<SHORT>(LOWORD(r)), static_cast<SHORT>(HIWORD(r)));
    }
    int CharFromPos(CPoint point) const { return static_cast<int>(SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(point.x, point.y))); }
};

// The rich edit counterpart of CEdit. It uses the EM_EX messages, which pass a CHARRANGE or a
// plain 32-bit value where the plain edit messages have packed words, so selections and limits are
// not held to 16 bits.
class CRichEditCtrl : public CWnd {
    DECLARE_DYNAMIC(CRichEditCtrl)
public:
    CRichEditCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(RICHEDIT_CLASS, nullptr, style, rect, parent, id);
    }
    // The range is a local passed by address, which works because SendMessage returns only after
    // the control has handled the message. As a CHARRANGE, 0 to -1 means the whole text.
    void SetSel(long start, long end)
    {
        CHARRANGE range{static_cast<LONG>(start), static_cast<LONG>(end)};
        SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    }
    void SetSel(CHARRANGE& range) { SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range)); }
    void GetSel(long& start, long& end) const
    {
        CHARRANGE range{};
        SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
        start = range.cpMin;
        end = range.cpMax;
    }
    void GetSel(CHARRANGE& range) const { SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range)); }
    void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text)); }
    // Only the attributes named in the format's dwMask are applied, and cbSize has to be set by
    // the caller, since the structure is handed on as it is. With no selection the format concerns
    // what is typed next at the caret; SetDefaultCharFormat addresses the control's default
    // instead.
    BOOL SetSelectionCharFormat(CHARFORMAT& format) { return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format))); }
    BOOL SetDefaultCharFormat(CHARFORMAT& format) { return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format))); }
    DWORD GetSelectionCharFormat(CHARFORMAT& format) const { return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format))); }
    DWORD GetDefaultCharFormat(CHARFORMAT& format) const { return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format))); }
    COLORREF SetBackgroundColor(BOOL sysColor, COLORREF color) { return static_cast<COLORREF>(SendMessage(EM_SETBKGNDCOLOR, sysColor, static_cast<LPARAM>(color))); }
    // A rich edit control sends its parent only the notifications this mask enables, and the mask
    // starts out as none. Code that waits for EN_CHANGE or a similar notice has to set it first.
    // The former mask is returned, so a caller can switch notices off for a bulk change and put
    // them back.
    DWORD SetEventMask(DWORD mask) { return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, mask)); }
    DWORD GetEventMask() const { return static_cast<DWORD>(SendMessage(EM_GETEVENTMASK)); }
    void LimitText(long chars = 0) { SendMessage(EM_EXLIMITTEXT, 0, chars); }
    long GetTextLength() const { return static_cast<long>(SendMessage(WM_GETTEXTLENGTH)); }
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
    int LineIndex(int line = -1) const { return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line))); }
    long LineFromChar(long index) const { return static_cast<long>(SendMessage(EM_EXLINEFROMCHAR, 0, index)); }
    void LineScroll(int lines, int chars = 0) { SendMessage(EM_LINESCROLL, static_cast<WPARAM>(chars), lines); }
    int GetFirstVisibleLine() const { return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE)); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
    void HideSelection(BOOL hide, BOOL) { SendMessage(EM_HIDESELECTION, hide); }
    // Copies the characters from first up to but not including last. A reversed range returns 0
    // and leaves text as it was, which also rules out -1 as "to the end" here. For 10 to 15 the
    // buffer gets 6 characters, five for the text and one for the null.
    int GetTextRange(int first, int last, CString& text) const
    {
        if (last < first)
            return 0;
        TEXTRANGEW range{{first, last}, text.GetBuffer(last - first + 1)};
        const int n = static_cast<int>(SendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range)));
        // Trims the string to the count the control reports, which can be smaller than the range
        // asked for when the range runs past the end of the text.
        text.ReleaseBuffer(n);
        return n;
    }
    void Copy() { SendMessage(WM_COPY); }
    void Clear() { SendMessage(WM_CLEAR); }
};

// Items are addressed by index from 0, and a failed call answers LB_ERR (-1), so results need
// checking before they serve as an index. Inserting or deleting shifts the later indexes. In a
// list with the sort style AddString chooses the place itself, which is why its return value, not
// the count, tells where the item went.
class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    CListBox() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_LISTBOX, nullptr, style, rect, parent, id);
    }
    int AddString(LPCWSTR text) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    int InsertString(int index, LPCWSTR text) { return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text))); }
    int DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    int SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }
    int GetSel(int index) const { return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(index))); }
    // For multiple-selection lists, where SetCurSel does not apply. Here the flag is in wParam and
    // the index in lParam, the reverse of the item messages around it; an index of -1 addresses
    // all items at once.
    int SetSel(int index, BOOL select = TRUE) { return static_cast<int>(SendMessage(LB_SETSEL, select, index)); }
    int GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
    // The array must have room for maxItems entries. GetSelCount gives the number to allocate, and
    // in a single-selection list both answer LB_ERR.
    int GetSelItems(int maxItems, LPINT items) const { return static_cast<int>(SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(maxItems), reinterpret_cast<LPARAM>(items))); }
    int GetText(int index, LPWSTR buffer) const { return static_cast<int>(SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer))); }
    // Asks for the length first, because LB_GETTEXT takes no buffer size and writes whatever the
    // item holds. A negative length is LB_ERR for a bad index; the string is then emptied, so an
    // old value can't be mistaken for the item's text.
    void GetText(int index, CString& text) const
    {
        const int length = GetTextLen(index);
        if (length < 0) {
            text.Empty();
            return;
        }
        // One more than the length, for the terminating null the control writes. An item of 5
        // characters needs a buffer of 6.
        GetText(index, text.GetBuffer(length + 1));
        text.ReleaseBuffer(length);
    }
    int GetTextLen(int index) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index))); }
    // The search begins after start and wraps round to the top, so -1 looks through the list from
    // the first item. This one matches a prefix, FindStringExact the whole text, both without
    // regard to case.
    int FindString(int start, LPCWSTR text) const { return static_cast<int>(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text))); }
    int FindStringExact(int start, LPCWSTR text) const { return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text))); }
    int SelectString(int start, LPCWSTR text) { return static_cast<int>(SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text))); }
    // A failure comes back as LB_ERR widened to DWORD_PTR, all bits set, and can't be told from an
    // item whose data is really -1. Check the index against GetCount where that value is possible.
    DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index))); }
    int SetItemData(int index, DWORD_PTR data) { return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data))); }
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
    int SetTopIndex(int index) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(index))); }
    int GetItemRect(int index, LPRECT rect) const { return static_cast<int>(SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect))); }
    int GetItemHeight(int index) const { return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(index))); }
    int SetItemHeight(int index, UINT height) { return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), MAKELPARAM(height, 0))); }
    int GetCaretIndex() const { return static_cast<int>(SendMessage(LB_GETCARETINDEX)); }
    int SetCaretIndex(int index, BOOL scroll = TRUE) { return static_cast<int>(SendMessage(LB_SETCARETINDEX, static_cast<WPARAM>(index), scroll)); }
    // Always gives some index: for a point off the items it is the nearest one, so outside has to
    // be consulted before treating the result as a hit. The message packs the index in the low
    // word and the outside flag in the high word, which keeps indexes to 65535.
    UINT ItemFromPoint(CPoint point, BOOL& outside) const
    {
        const LRESULT r = SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
        outside = HIWORD(r);
        return LOWORD(r);
    }
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT measureItem);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT compareItem);
    // A hook the control's owner-draw messages lead to when an item is going away, the place to
    // free memory its item data points to. It does not remove anything itself; DeleteString does
    // that. In the header, list view and tab classes the same name is the command that removes an
    // item.
    virtual void DeleteItem(LPDELETEITEMSTRUCT deleteItem);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// A combination of an optional edit field and a list, so two groups of methods meet here: those
// with an index work on the list, while LimitText, the EditSel pair and the clipboard calls
// concern the edit field and have no effect in a combo box without one. Failures answer CB_ERR
// (-1), and GetCurSel gives it too when the edit text was typed rather than chosen.
class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    CComboBox() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_COMBOBOX, nullptr, style, rect, parent, id);
    }
    int AddString(LPCWSTR text) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    int InsertString(int index, LPCWSTR text) { return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text))); }
    int DeleteString(UINT index) { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    int SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
    int GetLBText(int index, LPWSTR buffer) const { return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer))); }
    // Follows CListBox::GetText: length first, then a buffer with room for the null, and an empty
    // string for a bad index, since CB_GETLBTEXT takes no buffer size either.
    void GetLBText(int index, CString& text) const
    {
        const int length = GetLBTextLen(index);
        if (length < 0) {
            text.Empty();
            return;
        }
        GetLBText(index, text.GetBuffer(length + 1));
        text.ReleaseBuffer(length);
    }
    int GetLBTextLen(int index) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index))); }
    int FindString(int start, LPCWSTR text) const { return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text))); }
    int FindStringExact(int start, LPCWSTR text) const { return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text))); }
    int SelectString(int start, LPCWSTR text) { return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text))); }
    DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index))); }
    int SetItemData(int index, DWORD_PTR data) { return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data))); }
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }
    int SetDroppedWidth(UINT width) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, width)); }
    int GetDroppedWidth() const { return static_cast<int>(SendMessage(CB_GETDROPPEDWIDTH)); }
    // An index of -1 sets the height of the closed control's selection field, not of a list row.
    // For rows of equal height pass 0.
    int SetItemHeight(int index, UINT height) { return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(index), height)); }
    int GetItemHeight(int index) const { return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(index))); }
    void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, show); }
    BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
    void GetDroppedControlRect(LPRECT rect) const { SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(rect)); }
    BOOL LimitText(int chars) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(chars))); }
    DWORD GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
    // Both ends share lParam as 16-bit halves. SetEditSel(0, -1) packs to 0xFFFF0000, and the
    // control reads the 0xFFFF as "to the end". Note that wParam stays 0, unlike EM_SETSEL, where
    // each end has a parameter of its own.
    BOOL SetEditSel(int start, int end) { return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end))); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(CB_GETTOPINDEX)); }
    int SetTopIndex(int index) { return static_cast<int>(SendMessage(CB_SETTOPINDEX, static_cast<WPARAM>(index))); }
    void Clear() { SendMessage(WM_CLEAR); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT measureItem);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT compareItem);
    virtual void DeleteItem(LPDELETEITEMSTRUCT deleteItem);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// Stands alone or as the column heads of a list view. Its definition has to come before CListCtrl,
// whose GetColumnOrderArray calls GetItemCount on it inline. An item has both an index, fixed by
// insertion, and a place in the order the user sees, which dragging changes; OrderToIndex goes
// from place to index.
class CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    CHeaderCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_HEADER, nullptr, style, rect, parent, id);
    }
    int GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
    int InsertItem(int index, HDITEM* item) { return static_cast<int>(SendMessage(HDM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
    BOOL DeleteItem(int index) { return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, static_cast<WPARAM>(index))); }
    BOOL GetItem(int index, HDITEM* item) const { return static_cast<BOOL>(SendMessage(HDM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(int index, HDITEM* item) { return static_cast<BOOL>(SendMessage(HDM_SETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
    BOOL GetItemRect(int index, LPRECT rect) const { return static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect))); }
    BOOL Layout(HDLAYOUT* layout) { return static_cast<BOOL>(SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(layout))); }
    int HitTest(LPHDHITTESTINFO info) { return static_cast<int>(SendMessage(HDM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    int OrderToIndex(int order) const { return static_cast<int>(SendMessage(HDM_ORDERTOINDEX, static_cast<WPARAM>(order))); }
    // With a negative count the header's own item count is used, so the array must hold
    // GetItemCount() entries. Entry k receives the index of the item shown at place k from the
    // left: after the third of three columns is dragged to the front, the array reads 2, 0, 1.
    BOOL GetOrderArray(LPINT array, int count = -1) const
    {
        return static_cast<BOOL>(SendMessage(HDM_GETORDERARRAY, static_cast<WPARAM>(count < 0 ? GetItemCount() : count), reinterpret_cast<LPARAM>(array)));
    }
    BOOL SetOrderArray(int count, LPINT array) { return static_cast<BOOL>(SendMessage(HDM_SETORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(array))); }
    // A null list takes the images away. The return value wraps the list that was set before; as
    // with MFC's FromHandle in general, treat that wrapper as temporary and keep the handle, not
    // the pointer. The other SetImageList methods below work the same way.
    CImageList* SetImageList(CImageList* list)
    {
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr))));
    }
    CImageList* GetImageList() const { return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(HDM_GETIMAGELIST))); }
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// A list view. A row is an item, and its further columns are subitems 1, 2 and so on, with subitem
// 0 being the item itself. Item structures carry a mask, and the control ignores fields whose bit
// is missing, which is why the overloads can pass zeros for what they do not mean to set.
class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    CListCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_LISTVIEW, nullptr, style, rect, parent, id);
    }
    // Sends a wParam of 0, which makes the control take the whole value: extended styles not in
    // style are switched off. To add one, combine it with GetExtendedStyle() first.
    DWORD SetExtendedStyle(DWORD style) { return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style)); }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    int InsertColumn(int column, const LVCOLUMN* info) { return static_cast<int>(SendMessage(LVM_INSERTCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(info))); }
    // Here -1 stands for "not given": width and subItem reach the control only when they differ
    // from it. InsertColumn(0, L"Name", LVCFMT_LEFT, 120) sends text, format and width 120 without
    // a subitem. For the same reason LVSCW_AUTOSIZE, itself -1, can't be asked for here; use
    // SetColumnWidth after inserting.
    int InsertColumn(int column, LPCWSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1)
    {
        LVCOLUMN col{};
        col.mask = LVCF_TEXT | LVCF_FMT;
        col.pszText = const_cast<LPWSTR>(heading);
        col.fmt = format;
        if (width != -1) {
            col.mask |= LVCF_WIDTH;
            col.cx = width;
        }
        if (subItem != -1) {
            col.mask |= LVCF_SUBITEM;
            col.iSubItem = subItem;
        }
        return InsertColumn(column, &col);
    }
    BOOL DeleteColumn(int column) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(column))); }
    BOOL GetColumn(int column, LVCOLUMN* info) const { return static_cast<BOOL>(SendMessage(LVM_GETCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(info))); }
    BOOL SetColumn(int column, const LVCOLUMN* info) { return static_cast<BOOL>(SendMessage(LVM_SETCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(info))); }
    int GetColumnWidth(int column) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column))); }
    // The width travels in the low word of lParam. The special values survive as 16-bit patterns:
    // LVSCW_AUTOSIZE (-1) becomes 0xFFFF and LVSCW_AUTOSIZE_USEHEADER (-2) becomes 0xFFFE, which
    // the control reads as signed.
    BOOL SetColumnWidth(int column, int width) { return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(width, 0))); }
    BOOL GetColumnOrderArray(LPINT array, int count = -1) const
    {
        CHeaderCtrl* header = GetHeaderCtrl();
        // The condition groups as (count < 0 && header), so the header is asked only when no count
        // was given and a header exists. Otherwise count goes out unchanged.
        const int n = count < 0 && header ? header->GetItemCount() : count;
        return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(array)));
    }
    BOOL SetColumnOrderArray(int count, LPINT array) { return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(array))); }
    CHeaderCtrl* GetHeaderCtrl() const;

    int InsertItem(const LVITEM* item) { return static_cast<int>(SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item))); }
    int InsertItem(int index, LPCWSTR text) { return InsertItem(LVIF_TEXT, index, text, 0, 0, 0, 0); }
    int InsertItem(int index, LPCWSTR text, int image) { return InsertItem(LVIF_TEXT | LVIF_IMAGE, index, text, 0, 0, image, 0); }
    // The full form the two short ones above call with fixed masks. The text pointer loses its
    // const only because LVITEM serves reading as well as writing. In a sorted list the row may
    // land elsewhere than index, so use the return value, -1 on failure, for later calls.
    int InsertItem(UINT mask, int index, LPCWSTR text, UINT state, UINT stateMask, int image, LPARAM lParam)
    {
        LVITEM item{};
        item.mask = mask;
        item.iItem = index;
        item.pszText = const_cast<LPWSTR>(text);
        item.state = state;
        item.stateMask = stateMask;
        item.iImage = image;
        item.lParam = lParam;
        return InsertItem(&item);
    }
    BOOL DeleteItem(int index) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    void SetItemCount(int count) { SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(count)); }
    BOOL GetItem(LVITEM* item) const { return static_cast<BOOL>(SendMessage(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(const LVITEM* item) { return static_cast<BOOL>(SendMessage(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(item))); }
    // The only filter is mask: SetItemData, for example, passes LVIF_PARAM alone, so its null text
    // and zero image leave the row's text and image untouched. For LVIF_STATE there is a second
    // filter, stateMask, and only state bits set in it change.
    BOOL SetItem(int index, int subItem, UINT mask, LPCWSTR text, int image, UINT state, UINT stateMask, LPARAM lParam)
    {
        LVITEM item{};
        item.mask = mask;
        item.iItem = index;
        item.iSubItem = subItem;
        item.pszText = const_cast<LPWSTR>(text);
        item.iImage = image;
        item.state = state;
        item.stateMask = stateMask;
        item.lParam = lParam;
        return SetItem(&item);
    }
    BOOL SetItemText(int index, int subItem, LPCWSTR text)
    {
        LVITEM item{};
        item.iSubItem = subItem;
        item.pszText = const_cast<LPWSTR>(text);
        // LVM_SETITEMTEXT takes the row from wParam and reads only the subitem and text from the
        // structure, so neither iItem nor a mask is filled in.
        return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    }
    int GetItemText(int index, int subItem, LPWSTR buffer, int length) const
    {
        LVITEM item{};
        item.iSubItem = subItem;
        item.pszText = buffer;
        item.cchTextMax = length;
        return static_cast<int>(SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    }
    CString GetItemText(int index, int subItem) const
    {
        // Grows the buffer until the text fits, as MFC does.
        CString text;
        // The sizes run 256, 1024, 4096 and on up to 1048576, seven at most. A full buffer can't
        // be told from a cut text, so the loop stops only when at least one place is left over: a
        // text of 255 characters fills the first buffer (255 is not below 255) and is read again
        // with 1024. A text longer than the last size stays cut.
        for (int size = 256; size <= (1 << 20); size *= 4) {
            const int n = GetItemText(index, subItem, text.GetBuffer(size), size);
            text.ReleaseBuffer(n);
            if (n < size - 1)
                break;
        }
        return text;
    }
    DWORD_PTR GetItemData(int index) const
    {
        LVITEM item{};
        item.mask = LVIF_PARAM;
        item.iItem = index;
        // Zero means either that the row does not exist or that its data is 0; callers that store
        // 0 have to tell the two apart by the index.
        return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
    }
    BOOL SetItemData(int index, DWORD_PTR data) { return SetItem(index, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(data)); }
    UINT GetItemState(int index, UINT mask) const { return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask)); }
    // The row comes from wParam, and only the bits in mask change. An index of -1 applies the
    // change to each row, so SetItemState(-1, 0, LVIS_SELECTED) clears the selection.
    BOOL SetItemState(int index, UINT state, UINT mask)
    {
        LVITEM item{};
        item.state = state;
        item.stateMask = mask;
        return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    }
    BOOL SetItemState(int index, LVITEM* item) { return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
    // The check box is a state image whose 1-based number sits in bits 12 to 15 of the item state:
    // 1 is unchecked, 2 checked. A state of 0x2000 shifted right by 12 gives 2, so TRUE. A row
    // without a state image gives 0 and counts as unchecked. SetCheck writes the same numbers
    // through INDEXTOSTATEIMAGEMASK.
    BOOL GetCheck(int index) const { return (GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) == 2; }
    BOOL SetCheck(int index, BOOL check = TRUE) { return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK); }
    int GetNextItem(int start, int flags) const { return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(flags, 0))); }
    // A POSITION here is the row index plus one, so that row 0 does not look like the null that
    // ends the walk. When nothing is selected GetNextItem answers -1, and 1 + -1 gives null. The
    // search starts from -1, before the first row.
    POSITION GetFirstSelectedItemPosition() const
    {
        return reinterpret_cast<POSITION>(static_cast<INT_PTR>(1 + GetNextItem(-1, LVNI_SELECTED)));
    }
    // Returns the row that position stands for and moves position on to the next selected one.
    // With rows 0 and 3 selected, position goes 1, 4, null while the calls return 0 and 3. Pass
    // only a non-null position. The next row is looked up before the caller acts on this one, so
    // deleting rows inside the loop leaves position pointing at a shifted index; collect the
    // indexes first and delete from the last.
    int GetNextSelectedItem(POSITION& position) const
    {
        const int index = static_cast<int>(reinterpret_cast<INT_PTR>(position)) - 1;
        position = reinterpret_cast<POSITION>(static_cast<INT_PTR>(1 + GetNextItem(index, LVNI_SELECTED)));
        return index;
    }
    UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
    int GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }
    int SetSelectionMark(int index) { return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, index)); }
    // The rectangle is input as well as output: the control reads from its left field which part
    // is wanted (LVIR_BOUNDS, LVIR_ICON, LVIR_LABEL), then overwrites it with the answer. The code
    // must therefore be stored before each call, even when the same rectangle is used again.
    BOOL GetItemRect(int index, LPRECT rect, UINT code) const
    {
        if (rect)
            rect->left = static_cast<LONG>(code);
        return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
    }
    BOOL GetSubItemRect(int index, int subItem, int code, CRect& rect) const
    {
        // The message has no parameter for the column or the part, so both ride in the rectangle,
        // the column in top and the part in left. The control replaces them with the cell's edges.
        rect.top = subItem;
        rect.left = code;
        return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(static_cast<RECT*>(&rect))));
    }
    int HitTest(LVHITTESTINFO* info) const { return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    // Gives -1 when the point is on no item. The point is in client coordinates, so a screen
    // position, such as the one from GetCursorPos, has to go through ScreenToClient first. The
    // flags tell which part was hit, or on which side the point missed.
    int HitTest(CPoint point, UINT* flags = nullptr) const
    {
        LVHITTESTINFO info{};
        info.pt = point;
        const int index = HitTest(&info);
        if (flags)
            *flags = info.flags;
        return index;
    }
    int SubItemHitTest(LPLVHITTESTINFO info) { return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    BOOL EnsureVisible(int index, BOOL partialOk) { return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOk)); }
    BOOL Scroll(CSize size) { return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy)); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
    int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
    BOOL RedrawItems(int first, int last) { return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last)); }
    BOOL Update(int index) { return static_cast<BOOL>(SendMessage(LVM_UPDATE, static_cast<WPARAM>(index))); }
    // The arguments change places on the way: data goes in wParam and the function in lParam. The
    // comparison function receives the two rows' item data, not their indexes, so rows need
    // distinguishing data before sorting. SortItemsEx passes the indexes instead and so can
    // compare by cell text.
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data) { return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare))); }
    BOOL SortItemsEx(PFNLVCOMPARE compare, DWORD_PTR data) { return static_cast<BOOL>(SendMessage(LVM_SORTITEMSEX, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare))); }
    // The search starts after start, and -1 includes the first row. Which kind of match is made
    // depends on the flags the caller has put in the structure.
    int FindItem(LVFINDINFO* find, int start = -1) const { return static_cast<int>(SendMessage(LVM_FINDITEM, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(find))); }
    int GetStringWidth(LPCWSTR text) const { return static_cast<int>(SendMessage(LVM_GETSTRINGWIDTH, 0, reinterpret_cast<LPARAM>(text))); }
    BOOL GetViewRect(LPRECT rect) const { return static_cast<BOOL>(SendMessage(LVM_GETVIEWRECT, 0, reinterpret_cast<LPARAM>(rect))); }
    BOOL GetOrigin(LPPOINT point) const { return static_cast<BOOL>(SendMessage(LVM_GETORIGIN, 0, reinterpret_cast<LPARAM>(point))); }
    COLORREF GetBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR)); }
    BOOL SetBkColor(COLORREF color) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color))); }
    COLORREF GetTextColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTCOLOR)); }
    BOOL SetTextColor(COLORREF color) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(color))); }
    COLORREF GetTextBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTBKCOLOR)); }
    BOOL SetTextBkColor(COLORREF color) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(color))); }
    CImageList* SetImageList(CImageList* list, int kind)
    {
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(kind),
            reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr))));
    }
    CImageList* GetImageList(int kind) const { return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(kind)))); }
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// A tree view. Items are addressed by handle, and a handle is valid until its item is deleted;
// deleting an item takes its descendants along. Reading and writing go through GetItem and SetItem
// with a mask, and moving about goes through GetNextItem with a relation code. The class needs
// CEdit defined above it for the casts in the label-editing methods.
class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    CTreeCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_TREEVIEW, nullptr, style, rect, parent, id);
    }
    HTREEITEM InsertItem(LPTVINSERTSTRUCT insert) { return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(insert))); }
    BOOL ReserveItems(UINT count) { return static_cast<BOOL>(SendMessage(TVM_RESERVEITEMS, count)); }
    // The arguments change places on the way to the message: the number goes in wParam and the
    // item in lParam.
    BOOL SetRowsLater(HTREEITEM item, int rows)
    {
        return static_cast<BOOL>(SendMessage(TVM_SETROWSLATER, static_cast<WPARAM>(rows), reinterpret_cast<LPARAM>(item)));
    }
    // Hands a whole array to the control in one message instead of one per item. The structure
    // only points at the caller's arrays, so items must have count entries for the length of the
    // call; the structure itself can be a local, since SendMessage waits for the answer.
    UINT AppendItems(HTREEITEM parent, const TVITEMW* items, UINT count, HTREEITEM* inserted)
    {
        TVAPPENDITEMSW append{parent, items, count, inserted};
        return static_cast<UINT>(SendMessage(TVM_APPENDITEMSW, 0, reinterpret_cast<LPARAM>(&append)));
    }
    // The shorter overloads all end up here, differing in their masks. parent and after place the
    // item: with the defaults TVI_ROOT and TVI_LAST it becomes the last top-level item. A null
    // result means the insertion failed, and it must not be used as a parent afterwards, because a
    // null parent means the root.
    HTREEITEM InsertItem(UINT mask, LPCWSTR text, int image, int selectedImage, UINT state, UINT stateMask, LPARAM lParam,
        HTREEITEM parent, HTREEITEM after)
    {
        TVINSERTSTRUCT insert{};
        insert.hParent = parent;
        insert.hInsertAfter = after;
        insert.item.mask = mask;
        insert.item.pszText = const_cast<LPWSTR>(text);
        insert.item.iImage = image;
        insert.item.iSelectedImage = selectedImage;
        insert.item.state = state;
        insert.item.stateMask = stateMask;
        insert.item.lParam = lParam;
        return InsertItem(&insert);
    }
    HTREEITEM InsertItem(LPCWSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST)
    {
        return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
    }
    HTREEITEM InsertItem(LPCWSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST)
    {
        return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent, after);
    }
    BOOL DeleteItem(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item))); }
    // TVI_ROOT stands for the invisible root, so deleting it clears the whole tree with one
    // message.
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT))); }
    BOOL Expand(HTREEITEM item, UINT code) { return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item))); }
    BOOL GetItem(TVITEM* item) const { return static_cast<BOOL>(SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(TVITEM* item) { return static_cast<BOOL>(SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(HTREEITEM handle, UINT mask, LPCWSTR text, int image, int selectedImage, UINT state, UINT stateMask, LPARAM lParam)
    {
        TVITEM item{};
        item.hItem = handle;
        // TVIF_HANDLE is added here, so callers name only the fields they change. The setters for
        // text, data, state and image all pass through this method, and their zeros for other
        // fields are ignored for want of a mask bit.
        item.mask = mask | TVIF_HANDLE;
        item.pszText = const_cast<LPWSTR>(text);
        item.iImage = image;
        item.iSelectedImage = selectedImage;
        item.state = state;
        item.stateMask = stateMask;
        item.lParam = lParam;
        return SetItem(&item);
    }
    // Reads into a fixed buffer of 1024, so a longer label comes back cut to 1023 characters,
    // unlike the list view's GetItemText, which tries again with more room.
    CString GetItemText(HTREEITEM handle) const
    {
        CString text;
        TVITEM item{};
        item.hItem = handle;
        item.mask = TVIF_TEXT | TVIF_HANDLE;
        item.pszText = text.GetBuffer(1024);
        item.cchTextMax = 1024;
        const BOOL ok = GetItem(&item);
        // On success -1 makes the string measure itself up to the null the control wrote. On
        // failure the buffer's contents were never set, so the length is forced to 0 and the
        // caller gets an empty string.
        text.ReleaseBuffer(ok ? -1 : 0);
        return text;
    }
    BOOL SetItemText(HTREEITEM item, LPCWSTR text) { return SetItem(item, TVIF_TEXT, text, 0, 0, 0, 0, 0); }
    DWORD_PTR GetItemData(HTREEITEM handle) const
    {
        TVITEM item{};
        item.hItem = handle;
        item.mask = TVIF_PARAM | TVIF_HANDLE;
        return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
    }
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data) { return SetItem(item, TVIF_PARAM, nullptr, 0, 0, 0, 0, static_cast<LPARAM>(data)); }
    UINT GetItemState(HTREEITEM item, UINT mask) const { return static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask)); }
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask) { return SetItem(item, TVIF_STATE, nullptr, 0, 0, state, mask, 0); }
    // Both outputs are assigned even when the call fails, from a structure that began as zeros.
    // Check the return value before using them, since 0 is also a valid image index.
    BOOL GetItemImage(HTREEITEM handle, int& image, int& selectedImage) const
    {
        TVITEM item{};
        item.hItem = handle;
        item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
        const BOOL ok = GetItem(&item);
        image = item.iImage;
        selectedImage = item.iSelectedImage;
        return ok;
    }
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage)
    {
        return SetItem(item, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, image, selectedImage, 0, 0, 0);
    }
    // Uses the same numbering as the list view: state image 2 in bits 12 to 15 is checked and 1 is
    // unchecked, so 0x2000 reads as checked. An item with no state image reads as unchecked.
    BOOL GetCheck(HTREEITEM item) const { return (GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) == 2; }
    BOOL SetCheck(HTREEITEM item, BOOL check = TRUE) { return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), TVIS_STATEIMAGEMASK); }
    UINT GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
    UINT GetVisibleCount() const { return static_cast<UINT>(SendMessage(TVM_GETVISIBLECOUNT)); }
    // The relation code goes in wParam and the starting item in lParam. Relations that belong to
    // the tree as a whole, such as root, caret and first visible, need no starting item, so their
    // wrappers pass null. A null answer ends a walk: take GetChildItem once, then
    // GetNextSiblingItem until it gives null.
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const { return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item))); }
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUSVISIBLE); }
    HTREEITEM GetLastVisibleItem() const { return GetNextItem(nullptr, TVGN_LASTVISIBLE); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
    BOOL ItemHasChildren(HTREEITEM handle) const
    {
        TVITEM item{};
        item.hItem = handle;
        item.mask = TVIF_CHILDREN | TVIF_HANDLE;
        // Goes by the item's cChildren value, not by counting children. A program that fills
        // branches on demand can set it before any child exists, and then this is true while
        // GetChildItem still gives null.
        return GetItem(&item) && item.cChildren != 0;
    }
    // One message does three jobs according to the code: TVGN_CARET changes the selection,
    // TVGN_DROPHILITE only draws the item as a drop target, and TVGN_FIRSTVISIBLE scrolls it
    // towards the top. A null item with the first two clears the selection or the highlight.
    BOOL Select(HTREEITEM item, UINT code) { return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, code, reinterpret_cast<LPARAM>(item))); }
    BOOL SelectItem(HTREEITEM item) { return Select(item, TVGN_CARET); }
    BOOL SelectDropTarget(HTREEITEM item) { return Select(item, TVGN_DROPHILITE); }
    BOOL SelectSetFirstVisible(HTREEITEM item) { return Select(item, TVGN_FIRSTVISIBLE); }
    // Null means that the point, in client coordinates, is on no item. The item can also be found
    // at places beside its label, such as the button or the indent, so check flags (TVHT_ONITEM,
    // for one) when only the label should count.
    HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const
    {
        TVHITTESTINFO info{};
        info.pt = point;
        HTREEITEM item = HitTest(&info);
        if (flags)
            *flags = info.flags;
        return item;
    }
    HTREEITEM HitTest(TVHITTESTINFO* info) const { return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    // The message finds its item in the rectangle itself: the handle is written over the first
    // bytes, which on a 64-bit build cover both left and top, and the answer then replaces it. A
    // null rectangle is turned away first because of that write. FALSE also comes back for an item
    // that is not shown, as under a collapsed parent, and the rectangle then holds no usable
    // edges.
    BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const
    {
        if (!rect)
            return FALSE;
        *reinterpret_cast<HTREEITEM*>(rect) = item;
        return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rect)));
    }
    BOOL EnsureVisible(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item))); }
    CEdit* EditLabel(HTREEITEM item) { return static_cast<CEdit*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(item))))); }
    CEdit* GetEditControl() const { return static_cast<CEdit*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(TVM_GETEDITCONTROL)))); }
    // TRUE discards what was typed, FALSE keeps it.
    BOOL EndEditLabelNow(BOOL cancel) { return static_cast<BOOL>(SendMessage(TVM_ENDEDITLABELNOW, cancel)); }
    CImageList* SetImageList(CImageList* list, int kind)
    {
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(kind),
            reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr))));
    }
    CImageList* GetImageList(int kind) const { return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(kind)))); }
    COLORREF SetBkColor(COLORREF color) { return static_cast<COLORREF>(SendMessage(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(color))); }
    COLORREF GetBkColor() const { return static_cast<COLORREF>(SendMessage(TVM_GETBKCOLOR)); }
    COLORREF SetTextColor(COLORREF color) { return static_cast<COLORREF>(SendMessage(TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(color))); }
    COLORREF GetTextColor() const { return static_cast<COLORREF>(SendMessage(TVM_GETTEXTCOLOR)); }
    COLORREF SetLineColor(COLORREF color = CLR_DEFAULT) { return static_cast<COLORREF>(SendMessage(TVM_SETLINECOLOR, 0, static_cast<LPARAM>(color))); }
    UINT GetIndent() const { return static_cast<UINT>(SendMessage(TVM_GETINDENT)); }
    void SetIndent(UINT indent) { SendMessage(TVM_SETINDENT, indent); }
    SHORT SetItemHeight(SHORT height) { return static_cast<SHORT>(SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(height))); }
    SHORT GetItemHeight() const { return static_cast<SHORT>(SendMessage(TVM_GETITEMHEIGHT)); }
    BOOL SortChildren(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SortChildrenCB(LPTVSORTCB sort) { return static_cast<BOOL>(SendMessage(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(sort))); }
    // The word class in the return type declares CToolTipCtrl on the spot, as its definition comes
    // only further down. The bodies therefore can't be written inline here.
    class CToolTipCtrl* GetToolTips() const;
    class CToolTipCtrl* SetToolTips(class CToolTipCtrl* tip);
};

// A track bar. The range, tick marks and selection are separate properties, and several setters
// take a redraw flag so that a group of changes can end in a single repaint.
class CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    CSliderCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(TRACKBAR_CLASS, nullptr, style, rect, parent, id);
    }
    int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
    void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
    // Sends the two ends as separate messages because the combined one packs them into 16-bit
    // halves; a range such as 0 to 100000 passes whole this way. The first is told not to redraw
    // and only the second follows the caller's flag, so the bar isn't painted with half the new
    // range.
    void SetRange(int low, int high, BOOL redraw = FALSE)
    {
        SendMessage(TBM_SETRANGEMIN, FALSE, low);
        SendMessage(TBM_SETRANGEMAX, redraw, high);
    }
    void GetRange(int& low, int& high) const
    {
        low = GetRangeMin();
        high = GetRangeMax();
    }
    void SetRangeMin(int low, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMIN, redraw, low); }
    void SetRangeMax(int high, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMAX, redraw, high); }
    int GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
    int GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
    int SetPageSize(int size) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size)); }
    int GetPageSize() const { return static_cast<int>(SendMessage(TBM_GETPAGESIZE)); }
    int SetLineSize(int size) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size)); }
    int GetLineSize() const { return static_cast<int>(SendMessage(TBM_GETLINESIZE)); }
    void SetTicFreq(int frequency) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(frequency)); }
    void ClearTics(BOOL redraw = FALSE) { SendMessage(TBM_CLEARTICS, redraw); }
    UINT GetNumTics() const { return static_cast<UINT>(SendMessage(TBM_GETNUMTICS)); }
    void SetSelection(int start, int end)
    {
        // The start goes without a redraw and the end with one, so the selection is painted once,
        // when both ends are in place. The bar shows it only with the TBS_ENABLESELRANGE style.
        SendMessage(TBM_SETSELSTART, FALSE, start);
        SendMessage(TBM_SETSELEND, TRUE, end);
    }
    void GetSelection(int& start, int& end) const
    {
        start = static_cast<int>(SendMessage(TBM_GETSELSTART));
        end = static_cast<int>(SendMessage(TBM_GETSELEND));
    }
    void ClearSel(BOOL redraw = FALSE) { SendMessage(TBM_CLEARSEL, redraw); }
    void GetThumbRect(LPRECT rect) const { SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(rect)); }
    void GetChannelRect(LPRECT rect) const { SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(rect)); }
};

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    CProgressCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(PROGRESS_CLASS, nullptr, style, rect, parent, id);
    }
    // Both ends are packed as 16-bit halves, hence the short parameters. Totals beyond that, byte
    // counts for instance, belong in SetRange32.
    void SetRange(short low, short high) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(low, high)); }
    void SetRange32(int low, int high) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(low), high); }
    void GetRange(int& low, int& high) const
    {
        PBRANGE range{};
        // The message's return value gives only one end of the range, so it is ignored and both
        // are taken from the structure the control fills.
        SendMessage(PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));
        low = range.iLow;
        high = range.iHigh;
    }
    // Returns the position before the change, not the new one; the same goes for OffsetPos and
    // StepIt. StepIt moves by the amount last given to SetStep.
    int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
    int OffsetPos(int delta) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta))); }
    int SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
    int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
    COLORREF SetBarColor(COLORREF color) { return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(color))); }
    COLORREF SetBkColor(COLORREF color) { return static_cast<COLORREF>(SendMessage(PBM_SETBKCOLOR, 0, static_cast<LPARAM>(color))); }
};

// A scroll bar that is a window of its own, not the one on another window's edge: SB_CTL tells the
// functions that the handle is the bar itself. The leading :: is needed because the methods share
// the functions' names, and an unqualified call would find the method instead.
class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    CScrollBar() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_SCROLLBAR, nullptr, style, rect, parent, id);
    }
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    int SetScrollPos(int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
    void GetScrollRange(LPINT low, LPINT high) const { ::GetScrollRange(m_hWnd, SB_CTL, low, high); }
    void SetScrollRange(int low, int high, BOOL redraw = TRUE) { ::SetScrollRange(m_hWnd, SB_CTL, low, high, redraw); }
    BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE) { return ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw) || TRUE; }
    BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL) const
    {
        // The size and mask are filled in here, overwriting what the caller put there, so the
        // caller only supplies the structure, which can't be null. Fields outside mask keep their
        // former contents.
        info->cbSize = sizeof(SCROLLINFO);
        info->fMask = mask;
        return ::GetScrollInfo(m_hWnd, SB_CTL, info);
    }
    int GetScrollLimit() const
    {
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
        ::GetScrollInfo(m_hWnd, SB_CTL, &info);
        // The last position the thumb can reach is short of nMax by the page, less one. A range of
        // 0 to 99 with a page of 10 ends at 99 - 10 + 1 = 90. When the page exceeds the range, as
        // with 0 to 4 and a page of 10, the sum is -5 and max lifts it to nMin. Without a page the
        // thumb reaches nMax.
        return info.nPage > 0 ? std::max(info.nMin, info.nMax - static_cast<int>(info.nPage) + 1) : info.nMax;
    }
    BOOL EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, SB_CTL, arrows); }
    void ShowScrollBar(BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, SB_CTL, show); }
};

// An up-down control, usually paired with a buddy window whose number it changes. A low end above
// the high end is allowed and turns the direction of the arrows round. The methods ending in 32
// carry full integers; the plain ones use 16-bit words.
class CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    CSpinButtonCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(UPDOWN_CLASS, nullptr, style, rect, parent, id);
    }
    // UDM_SETRANGE wants the upper end in the low word and the lower end in the high word, the
    // opposite of the progress bar's message, so high comes first on purpose. Swapping them would
    // make the up arrow count down.
    void SetRange(short low, short high) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(high, low)); }
    void SetRange32(int low, int high) { SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(low), high); }
    void GetRange(int& low, int& high) const { GetRange32(low, high); }
    void GetRange32(int& low, int& high) const { SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high)); }
    int SetPos(int pos) { return static_cast<int>(SendMessage(UDM_SETPOS, 0, MAKELPARAM(pos, 0))); }
    // The message keeps the position in its low word and an error flag in the high word, and both
    // are returned as they come. GetPos32 reports the error through its own pointer and leaves the
    // whole integer to the position.
    int GetPos() const { return static_cast<int>(SendMessage(UDM_GETPOS)); }
    int SetPos32(int pos) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, pos)); }
    int GetPos32(LPBOOL error = nullptr) const { return static_cast<int>(SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(error))); }
    CWnd* SetBuddy(CWnd* buddy) { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->GetSafeHwnd() : nullptr)))); }
    CWnd* GetBuddy() const { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY))); }
    int SetBase(int base) { return static_cast<int>(SendMessage(UDM_SETBASE, static_cast<WPARAM>(base))); }
    UINT GetBase() const { return static_cast<UINT>(SendMessage(UDM_GETBASE)); }
};

// The control holds only the tabs; the pages under them are the program's own windows, to be shown
// and hidden when the selection changes and placed with the help of AdjustRect.
class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    CTabCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_TABCONTROL, nullptr, style, rect, parent, id);
    }
    LONG InsertItem(int index, TCITEM* item) { return static_cast<LONG>(SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
    LONG InsertItem(int index, LPCWSTR text)
    {
        TCITEM item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(text);
        return InsertItem(index, &item);
    }
    LONG InsertItem(int index, LPCWSTR text, int image)
    {
        TCITEM item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.pszText = const_cast<LPWSTR>(text);
        item.iImage = image;
        return InsertItem(index, &item);
    }
    BOOL DeleteItem(int index) { return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(index))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }
    int GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
    // Returns the tab selected before. A change made this way does not notify the parent with
    // TCN_SELCHANGE as a user's click does, so the caller has to switch the page itself.
    int SetCurSel(int index) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index))); }
    int GetCurFocus() const { return static_cast<int>(SendMessage(TCM_GETCURFOCUS)); }
    void SetCurFocus(int index) { SendMessage(TCM_SETCURFOCUS, static_cast<WPARAM>(index)); }
    BOOL GetItem(int index, TCITEM* item) const { return static_cast<BOOL>(SendMessage(TCM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(int index, TCITEM* item) { return static_cast<BOOL>(SendMessage(TCM_SETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
    BOOL GetItemRect(int index, LPRECT rect) const { return static_cast<BOOL>(SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect))); }
    // Works on the rectangle in place. With larger FALSE it turns the control's rectangle into the
    // area left for a page; with TRUE it goes from a wanted page area to the size the control
    // needs.
    void AdjustRect(BOOL larger, LPRECT rect) { SendMessage(TCM_ADJUSTRECT, larger, reinterpret_cast<LPARAM>(rect)); }
    CSize SetItemSize(CSize size)
    {
        const LRESULT old = SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy));
        // The former size comes packed, width in the low word and height in the high word.
        return CSize(LOWORD(old), HIWORD(old));
    }
    int SetMinTabWidth(int width) { return static_cast<int>(SendMessage(TCM_SETMINTABWIDTH, 0, width)); }
    int GetRowCount() const { return static_cast<int>(SendMessage(TCM_GETROWCOUNT)); }
    int HitTest(TCHITTESTINFO* info) const { return static_cast<int>(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    CImageList* SetImageList(CImageList* list)
    {
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr))));
    }
    CImageList* GetImageList() const { return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST))); }
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// One tip window serves many tools. A tool is known by its window and id together, as
// FillInToolInfo derives them from wnd and toolId, so the calls that change or remove a tool must
// be given the same pair that AddTool got.
class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl() = default;
    BOOL Create(CWnd* parent, DWORD style = 0)
    {
        // A tip is a topmost pop-up, so it can lie over other windows and reach past its parent's
        // edges. The default coordinates do for creation, since the control places and sizes
        // itself each time it shows a text.
        return CWnd::CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
            CW_USEDEFAULT, CW_USEDEFAULT, parent ? parent->GetSafeHwnd() : nullptr, nullptr, nullptr);
    }
    // A tool without a rectangle is the whole window (TTF_IDISHWND); MFC's tools watch their
    // window themselves (TTF_SUBCLASS).
    BOOL AddTool(CWnd* wnd, LPCWSTR text = LPSTR_TEXTCALLBACK, LPCRECT rect = nullptr, UINT_PTR toolId = 0)
    {
        TOOLINFO ti{};
        FillInToolInfo(ti, wnd, toolId);
        // Has to follow FillInToolInfo, which assigns uFlags and would wipe the bit out. Because
        // of this flag, tools added here need no RelayEvent from the message loop.
        ti.uFlags |= TTF_SUBCLASS;
        if (rect)
            ti.rect = *rect;
        // The default text is LPSTR_TEXTCALLBACK, a marker rather than a string: the control then
        // asks the tool's window for the text whenever the tip is about to show. That suits texts
        // that change with the program's state.
        ti.lpszText = const_cast<LPWSTR>(text);
        return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    }
    void DelTool(CWnd* wnd, UINT_PTR toolId = 0)
    {
        TOOLINFO ti{};
        FillInToolInfo(ti, wnd, toolId);
        SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    }
    void UpdateTipText(LPCWSTR text, CWnd* wnd, UINT_PTR toolId = 0)
    {
        TOOLINFO ti{};
        FillInToolInfo(ti, wnd, toolId);
        ti.lpszText = const_cast<LPWSTR>(text);
        SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
    }
    void GetText(CString& text, CWnd* wnd, UINT_PTR toolId = 0) const
    {
        TOOLINFO ti{};
        FillInToolInfo(ti, wnd, toolId);
        ti.lpszText = text.GetBuffer(256);
        // The 256 in wParam tells the control how much room there is, null included, so the two
        // numbers have to stay equal. ReleaseBuffer without a length then measures the text up to
        // its null.
        SendMessage(TTM_GETTEXT, 256, reinterpret_cast<LPARAM>(&ti));
        text.ReleaseBuffer();
    }
    void SetToolRect(CWnd* wnd, UINT_PTR toolId, LPCRECT rect)
    {
        TOOLINFO ti{};
        FillInToolInfo(ti, wnd, toolId);
        if (rect)
            ti.rect = *rect;
        SendMessage(TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
    }
    void Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate); }
    // TTDT_AUTOMATIC derives the initial, reshow and display times from this one value in
    // proportion. The overload with which sets one of them. Times are in milliseconds and travel
    // in a 16-bit half.
    void SetDelayTime(UINT delay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(delay, 0)); }
    void SetDelayTime(DWORD which, int delay) { SendMessage(TTM_SETDELAYTIME, which, MAKELPARAM(delay, 0)); }
    int GetDelayTime(DWORD which) const { return static_cast<int>(SendMessage(TTM_GETDELAYTIME, which)); }
    void RelayEvent(LPMSG msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
    int GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
    int SetMaxTipWidth(int width) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }
    void SetTipBkColor(COLORREF color) { SendMessage(TTM_SETTIPBKCOLOR, color); }
    void SetTipTextColor(COLORREF color) { SendMessage(TTM_SETTIPTEXTCOLOR, color); }
    void Pop() { SendMessage(TTM_POP); }
    void Update() { SendMessage(TTM_UPDATE); }

private:
    // The single place that decides how a tool is identified. With toolId 0 the tool is the whole
    // window: its handle becomes the id, and the parent is the window the tip reports to. With any
    // other id the tool is an area inside wnd, which itself gets the reports. Changing this rule
    // changes it for adding, finding and deleting at once, as it must.
    static void FillInToolInfo(TOOLINFO& ti, CWnd* wnd, UINT_PTR toolId)
    {
        ti.cbSize = sizeof(TOOLINFO);
        HWND hwnd = wnd ? wnd->GetSafeHwnd() : nullptr;
        if (toolId == 0) {
            // The flag TTF_IDISHWND is what tells the control to read uId as a window handle. The
            // tool's rectangle does not count then, so a rectangle given to AddTool matters only
            // together with a non-zero toolId.
            ti.hwnd = ::GetParent(hwnd);
            ti.uFlags = TTF_IDISHWND;
            ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
        } else {
            ti.hwnd = hwnd;
            ti.uFlags = 0;
            ti.uId = toolId;
        }
    }
};

// A date and time picker. With the DTS_SHOWNONE style it has a check box and can hold no date at
// all, which is why reading distinguishes GDT_VALID from GDT_NONE and setting accepts a null time.
class CDateTimeCtrl : public CWnd {
    DECLARE_DYNAMIC(CDateTimeCtrl)
public:
    CDateTimeCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(DATETIMEPICK_CLASS, nullptr, style, rect, parent, id);
    }
    DWORD GetTime(LPSYSTEMTIME time) const { return static_cast<DWORD>(SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(time))); }
    // The result is a status, not a truth value: GDT_VALID is 0, so a test like if (GetTime(t)) is
    // true exactly when there is no date. Compare with GDT_VALID. The time is assigned only in
    // that case and otherwise keeps what the caller had in it.
    DWORD GetTime(CTime& time) const
    {
        SYSTEMTIME st{};
        const DWORD result = GetTime(&st);
        if (result == GDT_VALID)
            time = CTime(st);
        return result;
    }
    // Unlike the CTime overload this one gives a real BOOL, TRUE when a date was read. No date and
    // an error both come back as FALSE, with time unchanged.
    BOOL GetTime(COleDateTime& time) const
    {
        SYSTEMTIME st{};
        if (GetTime(&st) != GDT_VALID)
            return FALSE;
        time = COleDateTime(st);
        return TRUE;
    }
    // Called without an argument it sets the picker to "no date" (GDT_NONE), which the control
    // accepts only with the DTS_SHOWNONE style. The overloads below convert their value and come
    // through here.
    BOOL SetTime(const SYSTEMTIME* time = nullptr)
    {
        return static_cast<BOOL>(SendMessage(DTM_SETSYSTEMTIME, time ? GDT_VALID : GDT_NONE, reinterpret_cast<LPARAM>(time)));
    }
    BOOL SetTime(const CTime& time)
    {
        SYSTEMTIME st{};
        // A time that can't be converted ends the call with FALSE before any message is sent, so
        // the picker keeps its date.
        return time.GetAsSystemTime(st) && SetTime(&st);
    }
    BOOL SetTime(const COleDateTime& time)
    {
        SYSTEMTIME st{};
        return time.GetAsSystemTime(st) && SetTime(&st);
    }
    BOOL SetFormat(LPCWSTR format) { return static_cast<BOOL>(SendMessage(DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(format))); }
    // The control reads a two-element array, earliest date first, and the flags say which of the
    // elements count. A null argument leaves its flag out, so that side has no limit:
    // SetRange(&today, nullptr) sends GDTR_MIN alone. With both null the flags are 0 and the
    // limits are gone.
    BOOL SetRange(const SYSTEMTIME* low, const SYSTEMTIME* high)
    {
        SYSTEMTIME range[2]{};
        DWORD flags = 0;
        if (low) {
            range[0] = *low;
            flags |= GDTR_MIN;
        }
        if (high) {
            range[1] = *high;
            flags |= GDTR_MAX;
        }
        return static_cast<BOOL>(SendMessage(DTM_SETRANGE, flags, reinterpret_cast<LPARAM>(range)));
    }
    // The returned flags tell which limits exist. Both outputs are written regardless, so where
    // GDTR_MIN or GDTR_MAX is missing the corresponding date is not a limit and may be all zeros.
    // Either pointer may be null when that end isn't wanted.
    DWORD GetRange(LPSYSTEMTIME low, LPSYSTEMTIME high) const
    {
        SYSTEMTIME range[2]{};
        const DWORD flags = static_cast<DWORD>(SendMessage(DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(range)));
        if (low)
            *low = range[0];
        if (high)
            *high = range[1];
        return flags;
    }
};
