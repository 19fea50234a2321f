#pragma once
// The store's files as the store reads them: elements with their names, their attributes (values
// raw, as the XML library leaves them with no parse option on) and their child elements, each
// pointing into the text parsed. A text of the plain shape the store writes (tags and quoted
// attributes with space between) is read here in one pass over the text, without copying it; any
// other is left to the library, whose tree is taken over, so that what is read and refused is the
// library's either way. A large site's file is ten thousand such texts, and asking the library's
// tree for each attribute by name was most of reading them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace setvane {

// A name's first eight bytes as one number, zeros past its end: names are told apart by it with
// one compare where a byte loop's exit was mispredicted (the store's names are short, and many of
// one length: "name", "type", "port", "user").
constexpr std::uint64_t NameKey(std::string_view name)
{
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < name.size() && i < 8; ++i)
        key |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    return key;
}

// An attribute's name as the store's readers ask for it, its key worked out as the program is
// compiled.
struct AttributeName {
    consteval AttributeName(const char* literal) : text(literal), key(NameKey(literal)) {}
    std::string_view text;
    std::uint64_t key;
};

struct StoreAttribute {
    std::string_view name;
    std::string_view value;
    std::uint64_t key = 0;  // NameKey(name)

    bool Named(std::string_view other, std::uint64_t otherKey) const
    {
        return key == otherKey && name.size() == other.size() &&
               (other.size() <= 8 || std::memcmp(name.data() + 8, other.data() + 8, other.size() - 8) == 0);
    }
};

class StoreTree;

// An element of a tree, or none; valid while its tree is unchanged.
class StoreElement {
public:
    StoreElement() = default;

    explicit operator bool() const { return tree != nullptr; }
    std::string_view Name() const;
    std::ptrdiff_t Offset() const;  // of the name, in the text parsed
    std::span<const StoreAttribute> Attributes() const;
    // The attribute of the name, null when there is none; looked for first at the place given (then
    // around), which is left past it. A reader that asks for an element's attributes in the order
    // the store writes them finds each at the first place looked; an element names each once
    // (ReadPlain, and the documents TakeOver takes).
    const StoreAttribute* Attribute(const AttributeName& name, std::size_t& from) const;
    StoreElement FirstChild() const;
    StoreElement NextSibling() const;
    // The first child, and the next sibling, of the name.
    StoreElement Child(std::string_view name) const;
    StoreElement NextSibling(std::string_view name) const;

private:
    friend class StoreTree;
    StoreElement(const StoreTree* tree, std::uint32_t index) : tree(tree), index(index) {}
    StoreElement At(std::uint32_t at) const;
    // Element names told apart by their length before their bytes: the store asks for a device's
    // children by name. A dozen bytes compared here cost less than a call to compare them.
    static bool Same(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

    const StoreTree* tree = nullptr;
    std::uint32_t index = 0;
};

class StoreTree {
public:
    // Elements open at once in a text read as plain, at most (the store's files nest four deep).
    static constexpr std::size_t kMostOpen = 32;

    // Reads a text that is one element of the plain shape, nesting no deeper than kMostOpen; false,
    // the tree empty, for any other text, which the library is to read.
    bool ReadPlain(std::string_view text);
    // Takes over the elements of a document the library parsed, from its root element; they point
    // into the document, which must outlive the tree's use.
    void TakeOver(const pugi::xml_document& doc);
    // The root element; none when the tree is empty.
    StoreElement Root() const;

private:
    friend class StoreElement;
    static constexpr std::uint32_t kNone = UINT32_MAX;
    struct Node {
        std::string_view name;
        std::ptrdiff_t offset = 0;
        std::uint32_t firstAttribute = 0;
        std::uint32_t attributeCount = 0;
        std::uint32_t firstChild = kNone;
        std::uint32_t nextSibling = kNone;
    };

    void Clear();
    // A new element, linked as the last child of the open element on top of the stack (if any).
    std::uint32_t Add(std::string_view name, std::ptrdiff_t offset);

    std::vector<Node> nodes;  // in document order, the root first
    std::vector<StoreAttribute> attributes;
    // While a text is read: the open elements and their last children.
    std::vector<std::uint32_t> open;
    std::vector<std::uint32_t> lastChild;
};

inline std::string_view StoreElement::Name() const { return tree->nodes[index].name; }

inline std::ptrdiff_t StoreElement::Offset() const { return tree->nodes[index].offset; }

inline std::span<const StoreAttribute> StoreElement::Attributes() const
{
    const StoreTree::Node& node = tree->nodes[index];
    return {tree->attributes.data() + node.firstAttribute, node.attributeCount};
}

inline const StoreAttribute* StoreElement::Attribute(const AttributeName& name, std::size_t& from) const
{
    const std::span<const StoreAttribute> attributes = Attributes();
    const std::size_t count = attributes.size();
    for (std::size_t looked = 0, at = from < count ? from : 0; looked < count; ++looked) {
        if (attributes[at].Named(name.text, name.key)) {
            from = at + 1;
            return &attributes[at];
        }
        if (++at == count)
            at = 0;
    }
    return nullptr;
}

inline StoreElement StoreElement::At(std::uint32_t at) const
{
    return at == StoreTree::kNone ? StoreElement() : StoreElement(tree, at);
}

inline StoreElement StoreElement::FirstChild() const { return At(tree->nodes[index].firstChild); }

inline StoreElement StoreElement::NextSibling() const { return At(tree->nodes[index].nextSibling); }

inline StoreElement StoreElement::Child(std::string_view name) const
{
    StoreElement child = FirstChild();
    while (child && !Same(child.Name(), name))
        child = child.NextSibling();
    return child;
}

inline StoreElement StoreElement::NextSibling(std::string_view name) const
{
    StoreElement next = NextSibling();
    while (next && !Same(next.Name(), name))
        next = next.NextSibling();
    return next;
}

}  // namespace setvane
