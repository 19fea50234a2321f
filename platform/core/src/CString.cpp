/*
 * Implements one string template for wide and narrow text over a standard string held in text_.
 * Text of the other character type passes through Convert, which treats narrow text as UTF-8.
 * Positions and lengths are int, and for a narrow string they count bytes; searches answer -1 when
 * nothing is found. Out-of-range positions and null pointers are mostly clamped or treated as
 * empty text instead of failing. GetBuffer hands out the storage itself, and ReleaseBuffer then
 * settles the length.
 */
#include "mfc/CString.h"

#include <algorithm>
#include <atomic>

namespace {

// Atomic, so one thread may install a loader while another reads it without a lock.
std::atomic<StringResourceLoader> stringResourceLoader{nullptr};

// The unnamed pointer parameter carries no data. Its type selects the overload by the wanted
// result, which lets template code call Convert with a null CharT pointer.
std::wstring Convert(std::string_view text, wchar_t*) { return Utf8ToWide(text); }
std::string Convert(std::wstring_view text, char*) { return WideToUtf8(text); }

template <class CharT>
size_t TextLength(const CharT* text)
{
    return std::char_traits<CharT>::length(text);
}

// The standard comparisons promise only the sign of their result; this reduces it to -1, 0 or 1.
int Sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

int CompareNoCaseRaw(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b); }
int CompareNoCaseRaw(const char* a, const char* b) { return _stricmp(a, b); }

// The terminator ends the set, so a NUL character is never a member. A trim with a set therefore
// stops at a NUL inside the text.
template <class CharT>
bool InSet(CharT ch, const CharT* set)
{
    for (; *set; ++set)
        if (*set == ch)
            return true;
    return false;
}

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// UTF-8 continuation bytes have the top bits 10, which means the values 0x80 to 0xBF.
bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Reverses characters, not bytes, so a UTF-8 sequence stays whole.
void ReverseText(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t end = text.size();
    // Works from the end and copies one character at a time. For the bytes 61 C3 A9 it first steps
    // back from A9 to C3 and appends both, then appends 61, giving C3 A9 61.
    while (end > 0) {
        size_t start = end - 1;
        // A UTF-8 sequence has at most four bytes. The limit keeps a malformed run of continuation
        // bytes from being taken as one character.
        while (start > 0 && IsUtf8Continuation(text[start]) && end - start < 4)
            --start;
        out.append(text, start, end - start);
        end = start;
    }
    text.swap(out);
}

void ReverseText(std::wstring& text) { std::reverse(text.begin(), text.end()); }

} // namespace

void SetStringResourceLoader(StringResourceLoader loader) { stringResourceLoader.store(loader); }
StringResourceLoader GetStringResourceLoader() { return stringResourceLoader.load(); }

template <class CharT>
CStringT<CharT>::CStringT(PCYSTR text, int length)
{
    Assign(text, length);
}

// The character is converted once and the result repeated. One wide character may become several
// UTF-8 bytes, so the length can be greater than repeat. A repeat of zero or less gives an empty
// string.
template <class CharT>
CStringT<CharT>::CStringT(YCHAR ch, int repeat)
{
    CStringT one;
    one.Assign(&ch, 1);
    for (int i = 0; i < repeat; ++i)
        text_ += one.text_;
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::operator=(YCHAR ch)
{
    Assign(&ch, 1);
    return *this;
}

template <class CharT>
void CStringT<CharT>::Assign(PCYSTR text)
{
    if (text == nullptr)
        text_.clear();
    else
        text_ = Convert(std::basic_string_view<YCHAR>(text), static_cast<CharT*>(nullptr));
}

// Takes exactly length characters, including any NUL among them, so the source must hold that
// many. A null pointer or a length of zero or less empties the string.
template <class CharT>
void CStringT<CharT>::Assign(PCYSTR text, int length)
{
    if (text == nullptr || length <= 0)
        text_.clear();
    else
        text_ = Convert(std::basic_string_view<YCHAR>(text, static_cast<size_t>(length)), static_cast<CharT*>(nullptr));
}

// The standard string can hold NULs and keeps its own length, so text written through a raw buffer
// has to be cut at its terminator explicitly.
template <class CharT>
void CStringT<CharT>::CutAtNul()
{
    size_t nul = text_.find(CharT());
    if (nul != text_.npos)
        text_.resize(nul);
}

// An index outside the text, the position of the terminator included, gives a NUL character.
template <class CharT>
CharT CStringT<CharT>::GetAt(int index) const
{
    return index >= 0 && index < GetLength() ? text_[static_cast<size_t>(index)] : CharT();
}

// An index outside the text is ignored; this never lengthens the string.
template <class CharT>
void CStringT<CharT>::SetAt(int index, CharT ch)
{
    if (index >= 0 && index < GetLength())
        text_[static_cast<size_t>(index)] = ch;
}

template <class CharT>
void CStringT<CharT>::SetString(PCXSTR text)
{
    if (text == nullptr)
        text_.clear();
    else
        text_.assign(text);
}

template <class CharT>
void CStringT<CharT>::SetString(PCXSTR text, int length)
{
    if (text == nullptr || length <= 0)
        text_.clear();
    else
        text_.assign(text, static_cast<size_t>(length));
}

template <class CharT>
void CStringT<CharT>::Append(PCXSTR text)
{
    if (text != nullptr)
        text_.append(text);
}

template <class CharT>
void CStringT<CharT>::Append(PCXSTR text, int length)
{
    // Unlike SetString with a length, this stops at the first NUL, so the source must be
    // terminated even when length is smaller than the text.
    if (text != nullptr && length > 0)
        text_.append(text, std::min(static_cast<size_t>(length), TextLength(text)));
}

// Only shortens; a negative or larger length changes nothing.
template <class CharT>
void CStringT<CharT>::Truncate(int length)
{
    if (length >= 0 && length < GetLength())
        text_.resize(static_cast<size_t>(length));
}

template <class CharT>
int CStringT<CharT>::Compare(PCXSTR text) const
{
    static const CharT empty[1] = {};
    // A null argument compares as empty text. This string takes part with its full length, even
    // past a NUL inside it.
    return Sign(text_.compare(text ? text : empty));
}

template <class CharT>
int CStringT<CharT>::CompareNoCase(PCXSTR text) const
{
    static const CharT empty[1] = {};
    // The C comparison stops at the first NUL on either side, unlike Compare.
    return Sign(CompareNoCaseRaw(GetString(), text ? text : empty));
}

template <class CharT>
int CStringT<CharT>::Find(CharT ch, int start) const
{
    // A start equal to the length is refused because no character stands there. The overload for
    // text accepts it, since empty text can be found at the end: in "abc", Find("", 3) is 3.
    if (start < 0 || start >= GetLength())
        return -1;
    size_t at = text_.find(ch, static_cast<size_t>(start));
    return at == text_.npos ? -1 : static_cast<int>(at);
}

template <class CharT>
int CStringT<CharT>::Find(PCXSTR text, int start) const
{
    if (text == nullptr || start < 0 || start > GetLength())
        return -1;
    size_t at = text_.find(text, static_cast<size_t>(start));
    return at == text_.npos ? -1 : static_cast<int>(at);
}

template <class CharT>
int CStringT<CharT>::ReverseFind(CharT ch) const
{
    size_t at = text_.rfind(ch);
    return at == text_.npos ? -1 : static_cast<int>(at);
}

template <class CharT>
int CStringT<CharT>::FindOneOf(PCXSTR charSet) const
{
    if (charSet == nullptr)
        return -1;
    size_t at = text_.find_first_of(charSet);
    return at == text_.npos ? -1 : static_cast<int>(at);
}

template <class CharT>
CStringT<CharT> CStringT<CharT>::Mid(int first, int count) const
{
    int length = GetLength();
    first = Clamp(first, 0, length);
    // The count is limited to what is left after first, so the sum of the two is never computed
    // and cannot overflow. In "hello", Mid(3, 10) gives "lo" and Mid(-2, 3) gives "hel", because a
    // negative first becomes 0 without shortening the count.
    count = Clamp(count, 0, length - first);
    return CStringT(std::basic_string_view<CharT>(text_).substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

template <class CharT>
CStringT<CharT> CStringT<CharT>::Left(int count) const
{
    return Mid(0, count);
}

template <class CharT>
CStringT<CharT> CStringT<CharT>::Right(int count) const
{
    // Clamped before the subtraction, so a count longer than the text returns the whole text.
    count = Clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

template <class CharT>
CStringT<CharT> CStringT<CharT>::SpanIncluding(PCXSTR charSet) const
{
    // Without a set no character qualifies and the result is empty; SpanExcluding without one
    // returns the whole text, as nothing stops it.
    if (charSet == nullptr)
        return CStringT();
    size_t end = text_.find_first_not_of(charSet);
    return Left(end == text_.npos ? GetLength() : static_cast<int>(end));
}

template <class CharT>
CStringT<CharT> CStringT<CharT>::SpanExcluding(PCXSTR charSet) const
{
    if (charSet == nullptr)
        return *this;
    size_t end = text_.find_first_of(charSet);
    return Left(end == text_.npos ? GetLength() : static_cast<int>(end));
}

// With no delimiters the rest of the text is one token; start then moves to the end, so a
// Tokenize loop finishes instead of returning the same rest for ever.
template <class CharT>
CStringT<CharT> CStringT<CharT>::Tokenize(PCXSTR tokens, int& start) const
{
    int length = GetLength();
    if (start >= 0 && start < length) {
        if (tokens == nullptr || *tokens == 0) {
            CStringT rest = Mid(start);
            start = length;
            return rest;
        }
        // Leading delimiters are skipped, so no empty tokens appear. For "a,,b" with "," the calls
        // give "a" and start 2, then "b" and start 5, then empty text and start -1.
        size_t from = text_.find_first_not_of(tokens, static_cast<size_t>(start));
        if (from != text_.npos) {
            size_t until = text_.find_first_of(tokens, from);
            if (until == text_.npos)
                until = text_.size();
            // Steps over the delimiter that ended the token. After the last token start may be one
            // past the length, which the test at the top accepts as finished.
            start = static_cast<int>(until) + 1;
            return Mid(static_cast<int>(from), static_cast<int>(until - from));
        }
    }
    // The loop of a caller should end on this -1.
    start = -1;
    return CStringT();
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::Trim()
{
    // The right end goes first, so the left erase has only the remaining characters to move.
    return TrimRight().TrimLeft();
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::Trim(CharT target)
{
    return TrimRight(target).TrimLeft(target);
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::Trim(PCXSTR targets)
{
    return TrimRight(targets).TrimLeft(targets);
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::TrimLeft()
{
    auto first = std::find_if(text_.begin(), text_.end(), [](CharT c) { return !WinIsSpace(c); });
    text_.erase(text_.begin(), first);
    return *this;
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::TrimLeft(CharT target)
{
    auto first = std::find_if(text_.begin(), text_.end(), [target](CharT c) { return c != target; });
    text_.erase(text_.begin(), first);
    return *this;
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::TrimLeft(PCXSTR targets)
{
    if (targets == nullptr || *targets == 0)
        return *this;
    auto first = std::find_if(text_.begin(), text_.end(), [targets](CharT c) { return !InSet(c, targets); });
    text_.erase(text_.begin(), first);
    return *this;
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::TrimRight()
{
    auto last = std::find_if(text_.rbegin(), text_.rend(), [](CharT c) { return !WinIsSpace(c); });
    // base() of a reverse iterator points just after the character found, which is where the erase
    // must begin. If all characters are trimmed it equals begin() and the string becomes empty.
    text_.erase(last.base(), text_.end());
    return *this;
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::TrimRight(CharT target)
{
    auto last = std::find_if(text_.rbegin(), text_.rend(), [target](CharT c) { return c != target; });
    text_.erase(last.base(), text_.end());
    return *this;
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::TrimRight(PCXSTR targets)
{
    if (targets == nullptr || *targets == 0)
        return *this;
    auto last = std::find_if(text_.rbegin(), text_.rend(), [targets](CharT c) { return !InSet(c, targets); });
    text_.erase(last.base(), text_.end());
    return *this;
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::MakeLower()
{
    // Each unit is mapped on its own, so the length stays the same.
    for (CharT& c : text_)
        c = WinToLower(c);
    return *this;
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::MakeUpper()
{
    for (CharT& c : text_)
        c = WinToUpper(c);
    return *this;
}

template <class CharT>
CStringT<CharT>& CStringT<CharT>::MakeReverse()
{
    ReverseText(text_);
    return *this;
}

template <class CharT>
int CStringT<CharT>::Replace(CharT oldChar, CharT newChar)
{
    if (oldChar == newChar)
        return 0;
    int count = 0;
    for (CharT& c : text_) {
        if (c == oldChar) {
            c = newChar;
            ++count;
        }
    }
    return count;
}

template <class CharT>
int CStringT<CharT>::Replace(PCXSTR oldText, PCXSTR newText)
{
    // An empty search text would match at every position without moving on, so the loop would
    // never end.
    if (oldText == nullptr || *oldText == 0)
        return 0;
    std::basic_string_view<CharT> from(oldText);
    std::basic_string_view<CharT> to = newText ? std::basic_string_view<CharT>(newText) : std::basic_string_view<CharT>();
    // The result is built apart and text_ stays untouched until the swap, so both arguments may
    // point into this string.
    std::basic_string<CharT> out;
    int count = 0;
    size_t done = 0;
    for (size_t at = text_.find(from); at != text_.npos; at = text_.find(from, done)) {
        out.append(text_, done, at - done);
        out.append(to);
        // The search goes on after the match in the old text, so inserted text is not searched
        // again: replacing "a" by "aa" in "aba" gives "aabaa" and a count of 2.
        done = at + from.size();
        ++count;
    }
    if (count > 0) {
        out.append(text_, done);
        text_.swap(out);
    }
    return count;
}

template <class CharT>
int CStringT<CharT>::Remove(CharT ch)
{
    size_t before = text_.size();
    text_.erase(std::remove(text_.begin(), text_.end(), ch), text_.end());
    return static_cast<int>(before - text_.size());
}

template <class CharT>
int CStringT<CharT>::Insert(int index, CharT ch)
{
    // A negative index inserts at the front and one past the end appends. The new length is
    // returned.
    index = Clamp(index, 0, GetLength());
    text_.insert(static_cast<size_t>(index), 1, ch);
    return GetLength();
}

template <class CharT>
int CStringT<CharT>::Insert(int index, PCXSTR text)
{
    if (text != nullptr) {
        index = Clamp(index, 0, GetLength());
        text_.insert(static_cast<size_t>(index), text);
    }
    return GetLength();
}

template <class CharT>
int CStringT<CharT>::Delete(int index, int count)
{
    int length = GetLength();
    if (index < 0)
        index = 0;
    // Comparing count with the remaining length avoids adding index and count, which could
    // overflow for a very large count.
    if (index < length && count > 0)
        text_.erase(static_cast<size_t>(index), static_cast<size_t>(std::min(count, length - index)));
    return GetLength();
}

// Growing fills with NULs and GetLength reports the larger size until ReleaseBuffer is called. The
// pointer is valid only until the string next changes its storage.
template <class CharT>
typename CStringT<CharT>::PXSTR CStringT<CharT>::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        text_.resize(static_cast<size_t>(minLength));
    return text_.data();
}

template <class CharT>
typename CStringT<CharT>::PXSTR CStringT<CharT>::GetBufferSetLength(int length)
{
    text_.resize(static_cast<size_t>(length > 0 ? length : 0));
    return text_.data();
}

// A negative length means the text ends at its first NUL. A length beyond the current size is
// ignored, because the characters there were never part of the buffer.
template <class CharT>
void CStringT<CharT>::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        CutAtNul();
    else if (static_cast<size_t>(newLength) < text_.size())
        text_.resize(static_cast<size_t>(newLength));
}

template <class CharT>
void CStringT<CharT>::Preallocate(int length)
{
    if (length > 0)
        text_.reserve(static_cast<size_t>(length));
}

template <class CharT>
void CStringT<CharT>::FormatV(PCXSTR format, va_list args)
{
    // Formatting finishes before text_ is replaced, so an argument may point to this string's own
    // text.
    text_ = WinFormatV(format, args);
}

template <class CharT>
void CStringT<CharT>::AppendFormatV(PCXSTR format, va_list args)
{
    CStringT more;
    more.FormatV(format, args);
    *this += more;
}

template <class CharT>
BOOL CStringT<CharT>::LoadString(UINT id)
{
    // The pointer is read once, so the null test and the call use the same loader even if another
    // thread replaces it. On failure the string keeps its old text.
    StringResourceLoader loader = GetStringResourceLoader();
    std::wstring text;
    if (loader == nullptr || !loader(id, text))
        return FALSE;
    *this = CStringW(std::wstring_view(text));
    return TRUE;
}

// The member templates are defined in this source file, so these two instantiations provide the
// code that other sources link to.
template class CStringT<wchar_t>;
template class CStringT<char>;
