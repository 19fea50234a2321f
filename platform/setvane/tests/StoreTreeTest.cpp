#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "../src/store/StoreTree.h"

using namespace setvane;

namespace {

// What the library reads of a text, with the store's own refusal of an attribute named twice: a
// tree, or nothing.
bool LibraryReads(const std::string& text, pugi::xml_document& doc, StoreTree& tree)
{
    if (!doc.load_buffer(text.data(), text.size(), pugi::parse_minimal, pugi::encoding_utf8) || !doc.document_element())
        return false;
    for (pugi::xml_node node = doc.document_element(); node;) {
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            for (pugi::xml_attribute b = a.next_attribute(); b; b = b.next_attribute())
                if (std::strcmp(a.name(), b.name()) == 0)
                    return false;
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        while (node && !node.next_sibling())
            node = node.parent();
        if (node)
            node = node.next_sibling();
    }
    tree.TakeOver(doc);
    return true;
}

// The trees' elements, in document order with their depth, names, offsets and attributes.
std::string Describe(StoreElement element, int depth = 0)
{
    std::string out;
    for (; element; element = element.NextSibling()) {
        out += std::string(static_cast<std::size_t>(depth), ' ') + std::string(element.Name()) + "@" +
               std::to_string(element.Offset());
        for (const StoreAttribute& a : element.Attributes())
            out += " " + std::string(a.name) + "=[" + std::string(a.value) + "]";
        out += "\n" + Describe(element.FirstChild(), depth + 1);
        if (depth == 0)
            break;  // a root's siblings are no part of its tree
    }
    return out;
}

}  // namespace

// The plain shape is read here, anything else left to the library; what is read here is, element
// for element, the tree the library reads, offsets and raw values included.
TEST(StoreTree, APlainTextIsReadAsTheLibraryReadsItAndAnyOtherLeftToIt)
{
    const struct {
        const char* text;
        bool plain;
    } cases[] = {
        {"<a/>", true},
        {"<Device number=\"5\" name='d'>\n  <Channel number='0' id='1' />\r\n  <AlarmIn number='0'/>\n</Device>", true},
        {"<a  b = '1'\tc=\"2\"\n/>", true},
        {"<a b='x > y < z &amp; \"q\"' c=\"it's\r\nhere\"/>", true},
        {"<a b=''/>", true},
        {"<a><b><c/></b><b/></a >", true},
        {"<_a.b-c:d e_f.g-h:i='1'/>", true},
        {"<a/>  \n", true},
        // The library's to read, or to refuse.
        {"<a>text</a>", false},
        {"<a><!-- note --></a>", false},
        {"<a><![CDATA[x]]></a>", false},
        {"<a><?pi x?></a>", false},
        {"<a b='1' b='2'/>", false},
        {"<a><b c='1' d='2' c='3'/></a>", false},
        {"<a b='1'c='2'/>", false},
        {"<a b=1/>", false},
        {"<a b/>", false},
        {"<a b='1/>", false},
        {"<a></b>", false},
        {"<a></ab>", false},
        {"<ab></a>", false},
        {"<a>", false},
        {"<a/><b/>", false},
        {"<a / >", false},
        {"<a\v b='1'/>", false},
        {"<\xC3\xA9/>", false},
        {"<a \xC3\xA9='1'/>", false},
        {"<:a/>", false},
        {"<1a/>", false},
        {"", false},
        {"  ", false},
        {"text<a/>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        StoreTree plain;
        EXPECT_EQ(plain.ReadPlain(c.text), c.plain);
        if (!c.plain) {
            EXPECT_FALSE(plain.Root());
            continue;
        }
        pugi::xml_document doc;
        StoreTree library;
        ASSERT_TRUE(LibraryReads(c.text, doc, library));
        EXPECT_EQ(Describe(plain.Root()), Describe(library.Root()));
    }
}

// Texts changed at random from plain ones: whatever is read here the library reads to the same
// tree, and nothing it refuses is read here.
TEST(StoreTree, ChangedTextsReadHereAreReadTheSameByTheLibrary)
{
    const std::string seeds[] = {
        "<Device number=\"100000\" department='1' name=\"NVR 1\" type=\"NVR\">\n"
        "    <Channel number=\"0\" id=\"100000000\" name=\"Camera 1\" />\n"
        "    <AlarmIn number='0' name='Input 1'/>\n  </Device>",
        "<a b='1'><c d=\"2\"><e/></c><c/></a>",
    };
    const std::string pieces[] = {"<",  ">", "/",        "=",    "'",    "\"",  " ",      "\t",   "\r", "\n",
                                  "\v", "&", "!",        "?",    "-",    ":",   ".",      "_",    "a",  "b",
                                  "Z",  "0", "\xC3\xA9", "</a>", "<!--", "-->", " x='1'", "<b/>", "\0"};
    std::mt19937 random(85);
    int readHere = 0;
    int tried = 0;
    for (const std::string& seed : seeds) {
        for (int round = 0; round < 6000; ++round) {
            std::string text = seed;
            const int edits = 1 + static_cast<int>(random() % 3);
            for (int e = 0; e < edits; ++e) {
                const std::size_t at = random() % (text.size() + 1);
                const std::string& piece = pieces[random() % std::size(pieces)];
                const std::string_view with = piece.empty() ? std::string_view("\0", 1) : std::string_view(piece);
                switch (random() % 3) {
                case 0:
                    text.insert(at, with);
                    break;
                case 1:
                    text.erase(at, 1 + random() % 4);
                    break;
                default:
                    text.replace(at, 1, with);
                    break;
                }
            }
            // The store hands the reader texts cut at their first zero byte.
            text.resize(std::strlen(text.c_str()));
            ++tried;
            StoreTree plain;
            if (!plain.ReadPlain(text))
                continue;
            ++readHere;
            pugi::xml_document doc;
            StoreTree library;
            ASSERT_TRUE(LibraryReads(text, doc, library)) << testing::PrintToString(text);
            ASSERT_EQ(Describe(plain.Root()), Describe(library.Root())) << testing::PrintToString(text);
        }
    }
    // The changes keep enough texts plain for the comparison to mean something.
    EXPECT_GT(readHere, tried / 10);
}

// Names and values are read many bytes at a time where the text has enough of them left: every byte
// ends a name, or goes on with it, as for the library, and names and values of every length up to
// past two such blocks, ending at every distance from the text's end, are read whole.
TEST(StoreTree, EveryByteEndsANameAsForTheLibraryAndRunsOfAnyLengthAreReadWhole)
{
    auto readAlike = [](const std::string& text) {
        StoreTree plain;
        if (!plain.ReadPlain(text))
            return false;
        pugi::xml_document doc;
        StoreTree library;
        EXPECT_TRUE(LibraryReads(text, doc, library)) << testing::PrintToString(text);
        EXPECT_EQ(Describe(plain.Root()), Describe(library.Root())) << testing::PrintToString(text);
        return true;
    };
    const std::string nameBytes = "abzABZ_09-.:";
    for (int b = 1; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const bool inName = std::isalnum(b) || std::strchr("_-.:", b) != nullptr;
        for (const std::string& text : {"<ab" + std::string(1, c) + " cdefghijklmnopqrstuvwxyz='1'/>",
                                        "<a bc" + std::string(1, c) + "='1' defghijklmnopqrstuvwxyz='2'/>"}) {
            SCOPED_TRACE(testing::PrintToString(text));
            const bool read = readAlike(text);
            EXPECT_TRUE(read || !inName);
        }
    }
    for (std::size_t length = 1; length <= 40; ++length) {
        std::string name, value;
        for (std::size_t i = 0; i < length; ++i) {
            name += nameBytes[i % nameBytes.size()];
            value += "x y>/<=\""[i % 8];
        }
        for (std::size_t after = 0; after <= 17; ++after) {
            const std::string text = "<" + name + " " + name + "='" + value + "'/>" + std::string(after, ' ');
            SCOPED_TRACE(testing::PrintToString(text));
            EXPECT_TRUE(readAlike(text));
        }
    }
}
