#include "StoreTree.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace setvane {
namespace {

// The plain shape's characters: the library's space, and ASCII names. A text with any other space
// or name character is the library's to read.
constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
constexpr bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
constexpr std::array<bool, 256> kNameCharacters = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        table[static_cast<unsigned char>(c)] =
            IsNameStart(ch) || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.' || ch == ':';
    }
    return table;
}();
bool IsName(char c) { return kNameCharacters[static_cast<unsigned char>(c)]; }

// Past the name characters from p on. Names and values end after a few bytes each, at a length
// that varies: sixteen bytes are looked at at once where the text has them, not a branch a byte.
const char* NameEnd(const char* p, const char* end)
{
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // A letter's lower case is within 'a'..'z' (bytes from 0x80 compare as negative); '-', '.',
        // the digits and ':' are 0x2D..0x3A but for '/'.
        const __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
        const __m128i letter =
            _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
        const __m128i other = _mm_andnot_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('/')),
                                               _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('-' - 1)),
                                                             _mm_cmplt_epi8(bytes, _mm_set1_epi8(':' + 1))));
        const __m128i name = _mm_or_si128(_mm_or_si128(letter, other), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')));
        const unsigned notName = ~static_cast<unsigned>(_mm_movemask_epi8(name)) & 0xFFFFu;
        if (notName != 0)
            return p + std::countr_zero(notName);
    }
#endif
    while (p < end && IsName(*p))
        ++p;
    return p;
}

// The first quote character from p on; null when there is none.
const char* QuoteFrom(const char* p, const char* end, char quote)
{
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(quote))));
        if (found != 0)
            return p + std::countr_zero(found);
    }
#endif
    return static_cast<const char*>(std::memchr(p, quote, static_cast<std::size_t>(end - p)));
}

// NameKey of a name in a text that ends at end: eight bytes read at once where the text has them.
std::uint64_t TextKey(std::string_view name, const char* end)
{
    if (std::endian::native != std::endian::little || end - name.data() < 8)
        return NameKey(name);
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, name.data(), 8);
    return name.size() >= 8 ? bytes : bytes & ((std::uint64_t{1} << (8 * name.size())) - 1);
}

}  // namespace

StoreElement StoreTree::Root() const { return nodes.empty() ? StoreElement() : StoreElement(this, 0); }

void StoreTree::Clear()
{
    nodes.clear();
    attributes.clear();
    open.clear();
    lastChild.clear();
}

std::uint32_t StoreTree::Add(std::string_view name, std::ptrdiff_t offset)
{
    const auto index = static_cast<std::uint32_t>(nodes.size());
    Node& node = nodes.emplace_back();
    node.name = name;
    node.offset = offset;
    node.firstAttribute = static_cast<std::uint32_t>(attributes.size());
    if (!open.empty()) {
        std::uint32_t& last = lastChild.back();
        (last == kNone ? nodes[open.back()].firstChild : nodes[last].nextSibling) = index;
        last = index;
    }
    return index;
}

bool StoreTree::ReadPlain(std::string_view text)
{
    Clear();
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    auto skipSpace = [&] {
        while (p < end && IsSpace(*p))
            ++p;
    };
    auto readName = [&]() -> std::string_view {
        const char* const from = p;
        if (p == end || !IsNameStart(*p))
            return {};
        p = NameEnd(p + 1, end);
        return {from, static_cast<std::size_t>(p - from)};
    };
    auto fail = [&] {
        Clear();
        return false;
    };
    bool rootDone = false;
    for (;;) {
        skipSpace();
        if (p == end)
            return rootDone ? true : fail();
        // Text, marks other than tags, and anything after the root are the library's.
        if (*p != '<' || rootDone || end - p < 2)
            return fail();
        if (p[1] == '/') {
            if (open.empty())
                return fail();
            p += 2;
            const std::string_view name = nodes[open.back()].name;
            if (static_cast<std::size_t>(end - p) < name.size() || std::memcmp(p, name.data(), name.size()) != 0)
                return fail();
            p += name.size();
            skipSpace();
            if (p == end || *p != '>')
                return fail();
            ++p;
            open.pop_back();
            lastChild.pop_back();
            rootDone = open.empty();
            continue;
        }
        ++p;
        const std::string_view name = readName();
        if (name.empty() || p == end || !(IsSpace(*p) || *p == '/' || *p == '>'))
            return fail();
        const std::uint32_t element = Add(name, name.data() - begin);
        for (;;) {
            skipSpace();
            if (p == end)
                return fail();
            if (*p == '/') {
                if (end - p < 2 || p[1] != '>')
                    return fail();
                p += 2;
                rootDone = open.empty();
                break;
            }
            if (*p == '>') {
                // Deeper than the store's files nest is the library's; a cut that took this text
                // unread relies on its depth being checked here.
                if (open.size() == kMostOpen)
                    return fail();
                ++p;
                open.push_back(element);
                lastChild.push_back(kNone);
                break;
            }
            const std::string_view attributeName = readName();
            if (attributeName.empty())
                return fail();
            skipSpace();
            if (p == end || *p != '=')
                return fail();
            ++p;
            skipSpace();
            if (p == end || (*p != '"' && *p != '\''))
                return fail();
            const char quote = *p++;
            const char* const close = QuoteFrom(p, end, quote);
            if (close == nullptr)
                return fail();
            const std::string_view value(p, static_cast<std::size_t>(close - p));
            p = close + 1;
            if (p == end || !(IsSpace(*p) || *p == '/' || *p == '>'))
                return fail();
            // An element that names an attribute twice is refused: the library's reading tells so.
            Node& node = nodes[element];
            const std::uint64_t key = TextKey(attributeName, end);
            for (std::size_t a = node.firstAttribute; a < attributes.size(); ++a)
                if (attributes[a].Named(attributeName, key))
                    return fail();
            attributes.push_back({attributeName, value, key});
            ++node.attributeCount;
        }
    }
}

void StoreTree::TakeOver(const pugi::xml_document& doc)
{
    Clear();
    const pugi::xml_node root = doc.document_element();
    if (!root)
        return;
    // The elements in document order, each linked to its parent's children as it is met.
    pugi::xml_node node = root;
    for (;;) {
        const std::uint32_t element = Add(node.name(), node.offset_debug());
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            attributes.push_back({a.name(), a.value(), NameKey(a.name())});
            ++nodes[element].attributeCount;
        }
        pugi::xml_node child = node.first_child();
        while (child && child.type() != pugi::node_element)
            child = child.next_sibling();
        if (child) {
            open.push_back(element);
            lastChild.push_back(kNone);
            node = child;
            continue;
        }
        // The next element after this one's subtree: a later sibling of it or of an open parent;
        // the root's siblings are not its tree.
        for (;;) {
            if (open.empty())
                return;
            pugi::xml_node next = node.next_sibling();
            while (next && next.type() != pugi::node_element)
                next = next.next_sibling();
            if (next) {
                node = next;
                break;
            }
            node = node.parent();
            open.pop_back();
            lastChild.pop_back();
        }
    }
}

}  // namespace setvane
