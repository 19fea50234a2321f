/*
 * Turns a TinyXML tree, or a single node or attribute, into text in a caller's character buffer.
 * The free functions at the end check their arguments and build one printer per call; Node then
 * picks the layout by node type and recurses through Document and Element. Text reaches the buffer
 * only through Piece, which decides whether it fits, so a refusal there travels up as a negative
 * result and ends the walk. Bounded calls can share one counter over several prints into a buffer,
 * while unbounded calls have neither limit nor counter.
 */
#include "model/XmlPrint.h"

#include <climits>
#include <cstring>
#include <initializer_list>

namespace {

constexpr const char* kIndent = "    ";

struct Segment {
    const char* text;
    bool escaped;
};

// Must give exactly the number of characters WriteEscaped produces, because Piece checks the room
// with this length before it copies: a<b counts 1 + 4 + 1 = 6.
std::size_t EscapedLength(const char* text)
{
    std::size_t length = 0;
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case '&': length += 5; break;
        case '<':
        case '>': length += 4; break;
        case '"':
        case '\'': length += 6; break;
        default: length += 1; break;
        }
    }
    return length;
}

// Checks no limit and writes no terminator; Piece has done the first and does the second. The
// returned position is where the next segment starts.
char* WriteEscaped(char* out, const char* text)
{
    for (const char* c = text; *c; ++c) {
        const char* entity = nullptr;
        switch (*c) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\'': entity = "&apos;"; break;
        // The continue belongs to the for loop, so a plain character skips the entity copy below,
        // where entity would still be null.
        default: *out++ = *c; continue;
        }
        std::size_t n = std::strlen(entity);
        std::memcpy(out, entity, n);
        out += n;
    }
    return out;
}

// One print: where the text in the buffer ends, and whether (and how far) it is bounded.
class XmlPrinter {
public:
    // Printing starts behind the text already in the buffer. If there is no terminator within size
    // characters, used equals size and Piece refuses everything.
    XmlPrinter(char* buffer, int size, int* counter)
        : buffer(buffer), size(size), counter(counter),
          used(size >= 0 ? strnlen(buffer, static_cast<std::size_t>(size)) : std::strlen(buffer)) {}

    int Node(const TiXmlNode& node, int depth)
    {
        switch (node.Type()) {
        case TiXmlNode::TINYXML_DOCUMENT: return Document(node, depth);
        case TiXmlNode::TINYXML_ELEMENT: return Element(*node.ToElement(), depth);
        case TiXmlNode::TINYXML_COMMENT:
            if (!Indent(depth) || !Piece({{"<!--", false}, {node.Value(), false}, {"-->", false}}))
                return -1;
            return 0;
        case TiXmlNode::TINYXML_UNKNOWN:
            if (!Indent(depth) || !Piece({{node.Value(), false}}))
                return -1;
            return 0;
        // Text gets no indent, since added blanks would become part of the content when it is
        // parsed again.
        case TiXmlNode::TINYXML_TEXT: return Piece({{node.Value(), true}}) ? 0 : -1;
        case TiXmlNode::TINYXML_DECLARATION: return Declaration(*node.ToDeclaration());
        default: return 0;
        }
    }

    int Attribute(const TiXmlAttribute& attribute)
    {
        bool fitted = Piece({{attribute.Name(), false}, {"=\"", false}, {attribute.Value(), true}, {"\"", false}});
        return fitted ? 0 : -1;
    }

private:
    // Children keep the document's own depth, so top-level nodes are not indented further. A
    // failing child gives -2, a line feed that does not fit gives -1.
    int Document(const TiXmlNode& document, int depth)
    {
        for (const TiXmlNode* child = document.FirstChild(); child; child = child->NextSibling()) {
            if (Node(*child, depth) < 0)
                return -2;
            if (!Piece({{"\n", false}}))
                return -1;
        }
        return 0;
    }

    int Element(const TiXmlElement& element, int depth)
    {
        if (!Indent(depth) || !Piece({{"<", false}, {element.Value(), false}}))
            return -1;
        for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
            if (!Piece({{" ", false}}))
                return -1;
            if (Attribute(*a) < 0)
                return -2;
        }
        const TiXmlNode* first = element.FirstChild();
        if (first == nullptr)
            return Piece({{" />", false}}) ? 0 : -1;
        // A lone text child stays between its tags without line feeds, so its content is not
        // padded.
        if (first == element.LastChild() && first->Type() == TiXmlNode::TINYXML_TEXT) {
            if (!Piece({{">", false}}))
                return -1;
            if (Node(*first, depth + 1) < 0)
                return -2;
            return Piece({{"</", false}, {element.Value(), false}, {">", false}}) ? 0 : -1;
        }
        if (!Piece({{">", false}}))
            return -1;
        for (const TiXmlNode* child = first; child; child = child->NextSibling()) {
            // In mixed content a text follows directly on what precedes it; other kinds of child
            // start on a new line, indented by their own Node call.
            if (child->Type() != TiXmlNode::TINYXML_TEXT && !Piece({{"\n", false}}))
                return -1;
            if (Node(*child, depth + 1) < 0)
                return -2;
        }
        if (!Piece({{"\n", false}}) || !Indent(depth))
            return -1;
        return Piece({{"</", false}, {element.Value(), false}, {">", false}}) ? 0 : -1;
    }

    int Declaration(const TiXmlDeclaration& declaration)
    {
        if (!Piece({{"<?xml ", false}}))
            return -1;
        const struct {
            const char* name;
            const char* value;
        } parts[] = {{"version", declaration.Version()},
                     {"encoding", declaration.Encoding()},
                     {"standalone", declaration.Standalone()}};
        for (const auto& part : parts) {
            // Empty parts are left out, and each printed part brings its own trailing blank, as in
            // <?xml version="1.0" ?>.
            if (part.value != nullptr && *part.value != '\0' &&
                !Piece({{part.name, false}, {"=\"", false}, {part.value, false}, {"\" ", false}}))
                return -1;
        }
        return Piece({{"?>", false}}) ? 0 : -1;
    }

    bool Indent(int depth)
    {
        for (int i = 0; i < depth; ++i)
            if (!Piece({{kIndent, false}}))
                return false;
        return true;
    }

    // Writes all segments or none: they are measured together first, so a refusal leaves the
    // buffer as it was, still terminated.
    bool Piece(std::initializer_list<Segment> segments)
    {
        std::size_t length = 0;
        for (const Segment& s : segments)
            length += s.escaped ? EscapedLength(s.text) : std::strlen(s.text);
        if (counter != nullptr) {
            // The sum is made in a wider type so that it cannot overflow, and the stored counter
            // stops at INT_MAX. A refused piece is counted too, so after a failure the counter can
            // exceed the text actually in the buffer.
            long long total = static_cast<long long>(*counter) + static_cast<long long>(length);
            *counter = total > INT_MAX ? INT_MAX : static_cast<int>(total);
            // Equality already fails because the terminator needs a place: the 5 characters of <a
            // /> fit a size of 6 but not of 5.
            if (size >= 0 && total >= size)
                return false;
        }
        // The counter knows nothing of text that was in the buffer before counting began, so the
        // real fill level is checked as well.
        if (size >= 0 && used + length >= static_cast<std::size_t>(size))
            return false;
        char* out = buffer + used;
        for (const Segment& s : segments) {
            if (s.escaped) {
                out = WriteEscaped(out, s.text);
            } else {
                std::size_t n = std::strlen(s.text);
                std::memcpy(out, s.text, n);
                out += n;
            }
        }
        *out = '\0';
        used += length;
        return true;
    }

    char* buffer;
    int size;  // -1: no limit
    int* counter;
    std::size_t used;
};

}  // namespace

// Only the buffer is cleared. The counter goes on from the caller's value, so it has to be 0 for
// the full size to be usable.
bool PrintToBuffer(const TiXmlDocument& document, char* buffer, int size, int* counter)
{
    if (buffer == nullptr || size <= 0 || counter == nullptr)
        return false;
    buffer[0] = '\0';
    return XmlPrinter(buffer, size, counter).Node(document, 0) == 0;
}

int PrintToBuffer(const TiXmlNode& node, char* buffer, int size, int depth, int* counter)
{
    if (buffer == nullptr || size <= 0 || counter == nullptr)
        return -1;
    return XmlPrinter(buffer, size, counter).Node(node, depth);
}

int PrintToBuffer(const TiXmlAttribute& attribute, char* buffer, int size, int /*depth*/, int* counter)
{
    if (buffer == nullptr || size <= 0 || counter == nullptr)
        return -1;
    return XmlPrinter(buffer, size, counter).Attribute(attribute);
}

// The result can be ignored because Piece never refuses without a size and a counter. The buffer
// must already hold a terminated string, if only an empty one, as its length sets the starting
// point.
void PrintToString(const TiXmlNode& node, char* buffer, int depth)
{
    if (buffer != nullptr)
        XmlPrinter(buffer, -1, nullptr).Node(node, depth);
}

void PrintToString(const TiXmlAttribute& attribute, char* buffer, int /*depth*/)
{
    if (buffer != nullptr)
        XmlPrinter(buffer, -1, nullptr).Attribute(attribute);
}
