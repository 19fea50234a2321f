#pragma once
// XML written by hand: a text put between quotes of an attribute or into an element, with the
// characters that would end or break it written as entities. And the check every XML text passes
// before the XML library parses it: the library recurses once per level of nesting, and walks its
// parents on each, so a deep text costs time that grows with the square of its depth and then the
// stack.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The documents of the system nest a few levels.
constexpr int XML_MAX_NESTING = 256;

// True when the parser would not nest deeper than the limit on this text.
bool XmlNestingWithin(const char* text, std::size_t length, int limit = XML_MAX_NESTING);
inline bool XmlNestingWithin(std::string_view text, int limit = XML_MAX_NESTING)
{
    return XmlNestingWithin(text.data(), text.size(), limit);
}

// The document with only the children of its root element that have one of the names (and what
// stands before the root), read as the parser reads it without building anything: a reader that
// wants a few kinds of element of a large document parses only those. Nothing when the scan finds
// the text malformed or nested too deeply.
std::optional<std::string> XmlKeepingRootChildren(std::string_view text, std::initializer_list<std::string_view> kept);

// A document cut at its root element's children, read as the parser reads it without building
// anything: a reader of a large document parses one child at a time (what stands before the root
// ahead of it, so that the parser reads it as in the whole), never the whole tree at once. Every
// part points into the text. Nothing when the scan finds the text malformed or nested too deeply,
// or the root is empty or missing.
struct XmlRootChild {
    std::string_view name;
    std::string_view text;  // from its '<' to past its end
};
struct XmlRootSplit {
    std::string_view before;    // the declaration, comments and space ahead of the root
    std::string_view startTag;  // the root's start tag
    std::string_view rootName;
    std::vector<XmlRootChild> children;  // in the document's order
};
// Each child, with what stands before the root, as soon as the scan has read past its end, in the
// document's order: a reader can parse the children while the rest of a large text is scanned.
// What was told stands only if the split comes back.
using XmlRootChildClosed = std::function<void(std::string_view before, const XmlRootChild& child)>;
// A reader that reads some children in a strict shape of its own may say where such a child ends
// before the scan reads it: given the child's name and the text from its '<' on, the child's
// length, or 0 to have it scanned. The scan goes on past the end said without reading the child.
// A split made so stands only once the reader has read each child so cut as one element ending
// exactly there, in a shape the scan reads alike; any other outcome is the split of a cut made
// without it.
using XmlRootChildEnd = std::function<std::size_t(std::string_view name, std::string_view from)>;
std::optional<XmlRootSplit> XmlSplitRoot(std::string_view text, const XmlRootChildClosed& closed = {},
                                         const XmlRootChildEnd& childEnd = {});

// "&", "<", ">" and '"' as "&amp;", "&lt;", "&gt;" and "&quot;"; every other byte as it is.
std::string EscapeXmlText(std::string_view text);
