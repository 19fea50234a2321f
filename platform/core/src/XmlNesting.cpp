#include "win/XmlText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// The classes the parser asks the C library for, in the "C" locale the program runs in,
// written out: a call into the library for each character was a third of the scan.
constexpr bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsAlpha(unsigned char c) { return c >= 127 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsAlnum(unsigned char c) { return IsAlpha(c) || (c >= '0' && c <= '9'); }
// A name's characters after its first, looked up: names are a third of a large document.
constexpr std::array<bool, 256> kNameCharacters = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const auto u = static_cast<unsigned char>(c);
        table[u] = IsAlnum(u) || u == '_' || u == '-' || u == '.' || u == ':';
    }
    return table;
}();

// Follows the parser's own reading of the text (its rules for names, attributes, comments,
// character data, declarations and unknown tags) without building anything, and tracks how deep
// the parser would recurse. Where the parser would stop with an error, so does the scan.
class NestingScan {
public:
    NestingScan(const char* text, std::size_t length, int limit)
        : begin(text), p(text), end(text + length), limit(limit < XML_MAX_NESTING ? limit : XML_MAX_NESTING)
    {}

    // Where the root element's children lie, each from its '<' to past its end (empty while the
    // child is open: none is shorter than "<a/>"); filled by Within, and taken as they are by the
    // split: a large document has tens of thousands.
    std::vector<XmlRootChild> children;
    const char* rootBegin = nullptr;    // the root's '<'
    const char* rootContent = nullptr;  // past the root's start tag; null for an empty root
    const char* rootEnd = nullptr;      // past the root's end tag
    bool malformed = false;             // the parser would stop with an error
    std::string_view rootName;
    bool keepChildren = false;
    const XmlRootChildClosed* closed = nullptr;  // told of each child of the root as it ends
    const XmlRootChildEnd* childEnd = nullptr;   // where a child of the root ends, said ahead

    bool Within()
    {
        for (;;) {
            SkipSpace();
            if (depth == 0) {
                if (AtEnd() || *p != '<')
                    return true;
            } else {
                if (AtEnd())
                    return true;
                if (*p != '<') {
                    SkipTo("<");
                    if (AtEnd())
                        return true;
                    continue;
                }
                if (Starts("</")) {
                    if (!CloseElement()) {
                        malformed = true;
                        return Failed();
                    }
                    continue;
                }
            }
            if (depth == 1 && childEnd != nullptr && rootEnd == nullptr && SaidChild())
                continue;
            const int before = depth;
            const char* at = p;
            opened = false;
            if (!Node()) {
                malformed = true;
                return Failed();
            }
            if (keepChildren && opened)
                NoteOpened(before, at);
            if (tooDeep || depth > limit)
                return false;
        }
    }

private:
    static constexpr int kMaxNames = XML_MAX_NESTING + 2;

    bool AtEnd() const { return p >= end; }

    bool Starts(const char* tag, bool ignoreCase = false) const
    {
        const char* q = p;
        for (; *tag; ++tag, ++q) {
            if (q >= end)
                return false;
            unsigned char a = static_cast<unsigned char>(*q);
            unsigned char b = static_cast<unsigned char>(*tag);
            if (ignoreCase && a >= 'A' && a <= 'Z')  // tolower in the "C" locale
                a = static_cast<unsigned char>(a - 'A' + 'a');
            if (a != b)
                return false;
        }
        return true;
    }

    void SkipSpace()
    {
        while (!AtEnd()) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == 0xef && end - p >= 3) {
                unsigned char b1 = static_cast<unsigned char>(p[1]);
                unsigned char b2 = static_cast<unsigned char>(p[2]);
                if ((b1 == 0xbb && b2 == 0xbf) || (b1 == 0xbf && (b2 == 0xbe || b2 == 0xbf))) {
                    p += 3;
                    continue;
                }
            }
            if (!IsSpace(c))
                break;
            ++p;
        }
    }

    // Moves past the next occurrence of the tag; to the end when there is none.
    void SkipPast(const char* tag)
    {
        SkipTo(tag);
        if (!AtEnd())
            p += std::strlen(tag);
    }

    // Moves to the next occurrence of the tag. A large document is mostly attribute values and
    // text skipped this way: the tag's first character is looked for a block at a time.
    void SkipTo(const char* tag)
    {
        while (!AtEnd()) {
            const void* first = std::memchr(p, tag[0], static_cast<std::size_t>(end - p));
            if (first == nullptr) {
                p = end;
                return;
            }
            p = static_cast<const char*>(first);
            if (Starts(tag))
                return;
            ++p;
        }
    }

    bool ReadName()
    {
        if (AtEnd() || !(IsAlpha(static_cast<unsigned char>(*p)) || *p == '_'))
            return false;
        while (!AtEnd() && kNameCharacters[static_cast<unsigned char>(*p)])
            ++p;
        return !AtEnd();
    }

    bool Attribute()
    {
        SkipSpace();
        if (AtEnd() || !ReadName())
            return false;
        SkipSpace();
        if (AtEnd() || *p != '=')
            return false;
        ++p;
        SkipSpace();
        if (AtEnd())
            return false;
        if (*p == '\'' || *p == '"') {
            const char quote = *p;
            ++p;
            // Most values are short: a few bytes are looked at one by one before a block search.
            const char* const near = p + std::min<std::ptrdiff_t>(end - p, 16);
            while (p < near && *p != quote)
                ++p;
            if (p == near && p < end) {
                const void* at = std::memchr(p, quote, static_cast<std::size_t>(end - p));
                p = at != nullptr ? static_cast<const char*>(at) : end;
            }
            if (!AtEnd())
                ++p;
            return !AtEnd();
        }
        while (!AtEnd() && !IsSpace(static_cast<unsigned char>(*p)) && *p != '/' && *p != '>') {
            if (*p == '\'' || *p == '"')
                return false;
            ++p;
        }
        return !AtEnd();
    }

    bool Declaration()
    {
        p += 5;
        while (!AtEnd()) {
            if (*p == '>') {
                ++p;
                return true;
            }
            SkipSpace();
            if (Starts("version", true) || Starts("encoding", true) || Starts("standalone", true)) {
                if (!Attribute())
                    return false;
            } else {
                while (!AtEnd() && *p != '>' && !IsSpace(static_cast<unsigned char>(*p)))
                    ++p;
            }
        }
        return false;
    }

    bool OpenElement()
    {
        ++p;
        const char* name = p;
        if (!ReadName())
            return false;
        std::size_t nameLength = static_cast<std::size_t>(p - name);
        opened = true;
        openedName = std::string_view(name, nameLength);
        for (;;) {
            SkipSpace();
            if (AtEnd())
                return false;
            if (*p == '/') {
                ++p;
                if (AtEnd() || *p != '>')
                    return false;
                ++p;
                // An empty element is parsed one level down and returns at once.
                if (depth + 1 > limit)
                    tooDeep = true;
                return true;
            }
            if (*p == '>') {
                ++p;
                if (depth < kMaxNames) {
                    names[depth] = name;
                    nameLengths[depth] = nameLength;
                }
                ++depth;
                return true;
            }
            if (!Attribute())
                return false;
        }
    }

    bool CloseElement()
    {
        p += 2;
        int top = depth - 1;
        if (top >= kMaxNames)
            return false;
        std::size_t n = nameLengths[top];
        if (static_cast<std::size_t>(end - p) < n || std::memcmp(p, names[top], n) != 0)
            return false;
        p += n;
        SkipSpace();
        if (AtEnd() || *p != '>')
            return false;
        ++p;
        --depth;
        if (keepChildren && depth == 1 && rootEnd == nullptr && !children.empty() && children.back().text.empty()) {
            const char* from = children.back().text.data();
            children.back().text = std::string_view(from, static_cast<std::size_t>(p - from));
            TellClosed();
        }
        if (keepChildren && depth == 0 && rootEnd == nullptr)
            rootEnd = p;
        return true;
    }

    void NoteOpened(int before, const char* at)
    {
        if (rootEnd != nullptr)
            return;  // the parser reads the first root only
        if (before == 0 && depth == 1) {
            rootName = openedName;
            rootBegin = at;
            rootContent = p;
        } else if (before == 1) {
            // A child with content ends at its end tag; an empty one here.
            children.push_back({openedName, std::string_view(at, depth == 1 ? static_cast<std::size_t>(p - at) : 0)});
            if (depth == 1)
                TellClosed();
        }
    }

    // A child of the root whose end its reader says, taken without reading it; false when the
    // reader leaves it to the scan (or p begins no element).
    bool SaidChild()
    {
        if (end - p < 2 || !(IsAlpha(static_cast<unsigned char>(p[1])) || p[1] == '_'))
            return false;
        const char* nameEnd = p + 1;
        while (nameEnd < end && kNameCharacters[static_cast<unsigned char>(*nameEnd)])
            ++nameEnd;
        const std::string_view name(p + 1, static_cast<std::size_t>(nameEnd - p - 1));
        const std::size_t length = (*childEnd)(name, std::string_view(p, static_cast<std::size_t>(end - p)));
        if (length == 0 || length > static_cast<std::size_t>(end - p))
            return false;
        children.push_back({name, std::string_view(p, length)});
        p += length;
        TellClosed();
        return true;
    }

    void TellClosed()
    {
        if (closed != nullptr && *closed)
            (*closed)(std::string_view(begin, static_cast<std::size_t>(rootBegin - begin)), children.back());
    }

    bool Node()
    {
        // What follows the '<' tells which of the marks it may begin.
        const char next = end - p >= 2 ? p[1] : '\0';
        if (next == '?' && Starts("<?xml", true))
            return Declaration();
        if (next == '!' && Starts("<!--")) {
            p += 4;
            SkipPast("-->");
            return true;
        }
        if (next == '!' && Starts("<![CDATA[")) {
            p += 9;
            SkipPast("]]>");
            return true;
        }
        if (end - p >= 2 && p[1] != '!' && (IsAlpha(static_cast<unsigned char>(p[1])) || p[1] == '_'))
            return OpenElement();
        ++p;
        while (!AtEnd() && *p != '>')
            ++p;
        if (!AtEnd())
            ++p;
        return true;
    }

    // The parser stops at its first error. Should this scan ever disagree with it about where that
    // is, assume the worst: every remaining '<' might open one more level.
    bool Failed() const
    {
        long long opens = 0;
        for (const char* q = p; q < end; ++q)
            if (*q == '<')
                ++opens;
        return depth + opens <= limit;
    }

    const char* begin;
    const char* p;
    const char* end;
    int limit;
    int depth = 0;
    bool tooDeep = false;
    bool opened = false;
    std::string_view openedName;
    const char* names[kMaxNames] = {};
    std::size_t nameLengths[kMaxNames] = {};
};

}  // namespace

bool XmlNestingWithin(const char* text, std::size_t length, int limit)
{
    if (text == nullptr)
        return true;
    return NestingScan(text, strnlen(text, length), limit).Within();
}

namespace {

// Scans the whole text noting the root's children; false when the text is malformed,
// nested too deeply or ends inside the root. The scan's positions point into the text.
bool ScanRoot(NestingScan& scan)
{
    if (!scan.Within() || scan.malformed)
        return false;
    if (scan.rootContent == nullptr)
        return true;
    if (scan.rootEnd == nullptr)
        return false;
    for (const XmlRootChild& child : scan.children)
        if (child.text.empty())
            return false;
    return true;
}

std::string_view Span(const char* begin, const char* end) { return {begin, static_cast<std::size_t>(end - begin)}; }

}  // namespace

std::optional<XmlRootSplit> XmlSplitRoot(std::string_view text, const XmlRootChildClosed& closed,
                                         const XmlRootChildEnd& childEnd)
{
    text = text.substr(0, strnlen(text.data(), text.size()));  // the parser stops at a zero byte
    NestingScan scan(text.data(), text.size(), XML_MAX_NESTING);
    scan.keepChildren = true;
    scan.closed = &closed;
    scan.childEnd = childEnd ? &childEnd : nullptr;
    if (!ScanRoot(scan) || scan.rootContent == nullptr)
        return std::nullopt;
    XmlRootSplit split;
    split.before = Span(text.data(), scan.rootBegin);
    split.startTag = Span(scan.rootBegin, scan.rootContent);
    split.rootName = scan.rootName;
    split.children = std::move(scan.children);
    return split;
}

std::optional<std::string> XmlKeepingRootChildren(std::string_view text, std::initializer_list<std::string_view> kept)
{
    text = text.substr(0, strnlen(text.data(), text.size()));
    NestingScan scan(text.data(), text.size(), XML_MAX_NESTING);
    scan.keepChildren = true;
    if (!ScanRoot(scan))
        return std::nullopt;
    if (scan.rootContent == nullptr)
        return std::string(text);
    std::string out(text.data(), static_cast<std::size_t>(scan.rootContent - text.data()));
    for (const XmlRootChild& child : scan.children)
        if (std::find(kept.begin(), kept.end(), child.name) != kept.end())
            out.append(child.text).append("\n");
    return out.append("</").append(scan.rootName).append(">");
}
