/*
 * Implements the string as a class template around one std::basic_string, text_, which the short
 * inline members read and edit directly. Text of the string's own width enters through SetString
 * and Append, while text of the other width is turned into this width before it is stored or
 * appended. Formatting builds its result with WinFormat, and a format given by id is first fetched
 * with LoadString. The longer members are only declared here and are instantiated elsewhere for
 * wchar_t and char.
 */
#pragma once
// MFC's CString (wide; also CStringW) and CStringA (8-bit UTF-8). Each string owns its text;
// copies never share a buffer, so GetBuffer on one never shows through another.
// Positions and counts out of range are clamped the way MFC clamps them, never trusted.

#include <compare>
#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "win/Text.h"
#include "win/Types.h"

// Loads the text of a string-table resource; the window system plugs its resource table in.
// Returns false when there is no such string.
using StringResourceLoader = bool (*)(UINT id, std::wstring& text);
void SetStringResourceLoader(StringResourceLoader loader);
StringResourceLoader GetStringResourceLoader();

// XCHAR is the string's own character type and YCHAR the other width: for CStringW they are
// wchar_t and char, for CStringA the reverse. Many operations therefore come in pairs, one for
// each width.
template <class CharT>
class CStringT {
public:
    using XCHAR = CharT;
    using YCHAR = std::conditional_t<std::is_same_v<CharT, wchar_t>, char, wchar_t>;
    using PXSTR = CharT*;
    using PCXSTR = const CharT*;
    using PCYSTR = const YCHAR*;

    CStringT() = default;
    CStringT(const CStringT&) = default;
    CStringT(CStringT&&) noexcept = default;
    // Gives an empty string. Without this overload a literal nullptr would be ambiguous among the
    // three pointer constructors.
    CStringT(std::nullptr_t) {}
    CStringT(PCXSTR text) { Assign(text); }
    CStringT(PCYSTR text) { Assign(text); }
    // Treats unsigned bytes as char text, so CStringA takes them as its own width and CStringW
    // goes through the other-width Assign.
    CStringT(const unsigned char* text) : CStringT(reinterpret_cast<const char*>(text)) {}
    CStringT(PCXSTR text, int length) { SetString(text, length); }
    CStringT(PCYSTR text, int length);
    // A zero or negative repeat gives an empty string; passed on unchecked, -1 would become a huge
    // size_t. Being explicit, it keeps a lone character from silently turning into a string.
    explicit CStringT(CharT ch, int repeat = 1) { text_.assign(repeat > 0 ? repeat : 0, ch); }
    explicit CStringT(YCHAR ch, int repeat = 1);
    CStringT(const CStringT<YCHAR>& other) { Assign(other.GetString(), other.GetLength()); }
    explicit CStringT(std::basic_string_view<CharT> text) : text_(text) {}
    ~CStringT() = default;

    CStringT& operator=(const CStringT&) = default;
    CStringT& operator=(CStringT&&) noexcept = default;
    CStringT& operator=(std::nullptr_t) { text_.clear(); return *this; }
    CStringT& operator=(PCXSTR text) { Assign(text); return *this; }
    CStringT& operator=(PCYSTR text) { Assign(text); return *this; }
    CStringT& operator=(const unsigned char* text) { return *this = reinterpret_cast<const char*>(text); }
    CStringT& operator=(CharT ch) { text_.assign(1, ch); return *this; }
    CStringT& operator=(YCHAR ch);
    CStringT& operator=(const CStringT<YCHAR>& other) { Assign(other.GetString(), other.GetLength()); return *this; }

    CStringT& operator+=(const CStringT& text) { text_ += text.text_; return *this; }
    CStringT& operator+=(PCXSTR text) { Append(text); return *this; }
    // Builds a temporary of this width first, then appends that through the CStringT overload.
    CStringT& operator+=(PCYSTR text) { return *this += CStringT(text); }
    CStringT& operator+=(const CStringT<YCHAR>& text) { return *this += CStringT(text); }
    CStringT& operator+=(CharT ch) { AppendChar(ch); return *this; }
    CStringT& operator+=(YCHAR ch) { return *this += CStringT(ch); }

    // Never null, as an empty string gives a pointer to its NUL. The pointer holds only until the
    // string is changed or destroyed.
    operator PCXSTR() const { return text_.c_str(); }
    PCXSTR GetString() const { return text_.c_str(); }
    // Counts CharT units, not letters: in CStringA a letter that takes two UTF-8 bytes counts as
    // 2.
    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }

    // Index == length gives the terminating NUL, as in MFC; beyond gives NUL too instead of reading
    // outside the text.
    CharT GetAt(int index) const;
    void SetAt(int index, CharT ch);
    // Matches any integer index type exactly. With one int overload, an index of type ptrdiff_t
    // could be ambiguous with built-in subscripting through the conversion to PCXSTR.
    template <std::integral Index>
    CharT operator[](Index index) const
    {
        // The range is checked before narrowing to int. An index of 4294967296 would otherwise be
        // cast to 0 and give the first character; here it becomes INT32_MAX, which GetAt answers
        // with NUL.
        if constexpr (std::is_signed_v<Index>)
            return index < 0 ? CharT() : GetAt(index > INT32_MAX ? INT32_MAX : static_cast<int>(index));
        else
            return GetAt(index > static_cast<std::make_unsigned_t<Index>>(INT32_MAX) ? INT32_MAX : static_cast<int>(index));
    }

    void SetString(PCXSTR text);
    void SetString(PCXSTR text, int length);
    void Append(PCXSTR text);
    void Append(PCXSTR text, int length);
    void Append(const CStringT& text) { text_ += text.text_; }
    void AppendChar(CharT ch) { text_ += ch; }
    void Truncate(int length);

    int Compare(PCXSTR text) const;
    int CompareNoCase(PCXSTR text) const;
    // Collation follows Compare, so no locale order applies beyond what Compare itself does.
    int Collate(PCXSTR text) const { return Compare(text); }
    int CollateNoCase(PCXSTR text) const { return CompareNoCase(text); }

    int Find(CharT ch, int start = 0) const;
    int Find(PCXSTR text, int start = 0) const;
    int ReverseFind(CharT ch) const;
    int FindOneOf(PCXSTR charSet) const;

    // The full length serves as a count that is certainly enough and is clamped to what remains:
    // Mid(2) of "abcde" asks for 5 characters and gets "cde".
    CStringT Mid(int first) const { return Mid(first, GetLength()); }
    CStringT Mid(int first, int count) const;
    CStringT Left(int count) const;
    CStringT Right(int count) const;
    CStringT SpanIncluding(PCXSTR charSet) const;
    CStringT SpanExcluding(PCXSTR charSet) const;
    // The method is const and keeps no position of its own, so the caller passes the same start
    // variable from call to call.
    CStringT Tokenize(PCXSTR tokens, int& start) const;

    CStringT& Trim();
    CStringT& Trim(CharT target);
    CStringT& Trim(PCXSTR targets);
    CStringT& TrimLeft();
    CStringT& TrimLeft(CharT target);
    CStringT& TrimLeft(PCXSTR targets);
    CStringT& TrimRight();
    CStringT& TrimRight(CharT target);
    CStringT& TrimRight(PCXSTR targets);

    CStringT& MakeLower();
    CStringT& MakeUpper();
    CStringT& MakeReverse();

    int Replace(CharT oldChar, CharT newChar);
    int Replace(PCXSTR oldText, PCXSTR newText);
    int Remove(CharT ch);
    int Insert(int index, CharT ch);
    int Insert(int index, PCXSTR text);
    int Delete(int index, int count = 1);

    // The buffer holds at least minLength characters plus the terminator; the caller writes into it
    // and calls ReleaseBuffer before any other use of the string.
    PXSTR GetBuffer(int minLength);
    PXSTR GetBuffer() { return GetBuffer(GetLength()); }
    PXSTR GetBufferSetLength(int length);
    // newLength -1 takes the text up to the first NUL within the buffer.
    void ReleaseBuffer(int newLength = -1);
    void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
    // Reserves nothing, so the caller may write only within the current length. UnlockBuffer does
    // nothing, so a NUL written here does not shorten the string.
    PXSTR LockBuffer() { return text_.data(); }
    void UnlockBuffer() {}
    void Preallocate(int length);
    void FreeExtra() { text_.shrink_to_fit(); }
    int GetAllocLength() const { return static_cast<int>(text_.capacity()); }

    template <class... Args>
    void Format(PCXSTR format, const Args&... args)
    {
        // The result is complete before text_ is replaced, so this string may itself be among the
        // arguments.
        text_ = WinFormat(format, args...);
    }
    template <class... Args>
    void Format(UINT formatId, const Args&... args)
    {
        CStringT format;
        // When the id has no string, nothing is formatted and the old text stays.
        if (format.LoadString(formatId))
            Format(format.GetString(), args...);
    }
    // The temporary from WinFormat lives to the end of the statement, long enough for the view of
    // it to be copied.
    template <class... Args>
    void AppendFormat(PCXSTR format, const Args&... args)
    {
        *this += CStringT(std::basic_string_view<CharT>(WinFormat(format, args...)));
    }
    void FormatV(PCXSTR format, va_list args);
    void AppendFormatV(PCXSTR format, va_list args);

    BOOL LoadString(UINT id);

    // Carries the length, so characters after an embedded NUL are included. It is valid only until
    // the string changes.
    std::basic_string_view<CharT> View() const { return text_; }

    friend CStringT operator+(const CStringT& a, const CStringT& b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(const CStringT& a, PCXSTR b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(PCXSTR a, const CStringT& b) { CStringT r(a); r += b; return r; }
    // Needed because the character constructor is explicit: without this overload, a + L'x' would
    // convert a to a pointer and advance it by the character's code.
    friend CStringT operator+(const CStringT& a, CharT b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(CharT a, const CStringT& b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(const CStringT& a, PCYSTR b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(PCYSTR a, const CStringT& b) { CStringT r(a); r += b; return r; }

    friend bool operator==(const CStringT& a, const CStringT& b) { return a.text_ == b.text_; }
    friend bool operator==(const CStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
    // True only for a string of exactly one character, so "aa" does not equal 'a'.
    friend bool operator==(const CStringT& a, CharT b) { return a.text_.size() == 1 && a.text_[0] == b; }
    // Only the sign of Compare's result matters: -1 <=> 0 gives less, and 0 <=> 0 gives equal.
    friend std::strong_ordering operator<=>(const CStringT& a, const CStringT& b) { return a.Compare(b.GetString()) <=> 0; }
    friend std::strong_ordering operator<=>(const CStringT& a, PCXSTR b) { return a.Compare(b) <=> 0; }

private:
    // Gives both widths one name, so constructors and assignments read alike; text of the own
    // width needs no conversion and goes straight to SetString.
    void Assign(PCXSTR text) { SetString(text); }
    void Assign(PCYSTR text);
    void Assign(PCYSTR text, int length);
    // Keeps the text up to its first NUL, as after a C function wrote into the buffer.
    void CutAtNul();

    std::basic_string<CharT> text_;
};

// Keeps each including file from instantiating the non-inline members again; their bodies come
// from one explicit instantiation per width.
extern template class CStringT<wchar_t>;
extern template class CStringT<char>;

using CStringW = CStringT<wchar_t>;
using CStringA = CStringT<char>;
using CString = CStringW;

// Lets strings serve as keys in unordered containers.
template <class CharT>
struct std::hash<CStringT<CharT>> {
    size_t operator()(const CStringT<CharT>& text) const noexcept
    {
        // Hashes the same full text that operator== compares between two strings, so equal strings
        // hash alike.
        return std::hash<std::basic_string_view<CharT>>()(text.View());
    }
};
