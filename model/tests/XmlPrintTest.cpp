/*
 * Fixes the exact text that PrintToBuffer and PrintToString produce for TinyXML documents, and
 * what happens when the buffer is too small. The cases build their documents in memory, mostly
 * through Tunnel, print them through Print and compare every byte, indents and line ends included.
 * The round trip test also parses the printed text back, so that escaping is checked in both
 * directions. Nodes given to LinkEndChild belong to their parent from then on, which is why no
 * test deletes them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model/XmlPrint.h"
#include "model/XmlReading.h"

namespace {

const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

TiXmlDocument Tunnel(std::function<void(TiXmlElement*)> fill)
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* root = new TiXmlElement("Tunnel");
    // Without a fill function the root stays empty, which is the smallest document the tests
    // print.
    if (fill)
        fill(root);
    document.LinkEndChild(root);
    return document;
}

std::string Print(const TiXmlDocument& document, int size = 1 << 16)
{
    std::vector<char> buffer(static_cast<std::size_t>(size));
    // The counter starts at 0 and ends as the number of characters written, without the
    // terminator.
    int counter = 0;
    EXPECT_TRUE(PrintToBuffer(document, buffer.data(), size, &counter));
    EXPECT_EQ(counter, static_cast<int>(std::strlen(buffer.data())));
    return buffer.data();
}

TEST(XmlPrint, NodeKindsPrintByteForByte)
{
    EXPECT_EQ(std::strlen(kDeclaration), 39u);
    struct Case {
        const char* name;
        std::function<void(TiXmlElement*)> fill;
        std::string expected;
    } cases[] = {
        {"empty root", nullptr, std::string(kDeclaration) + "\n<Tunnel />\n"},
        {"one text child inline",
         [](TiXmlElement* root) {
             auto* cmd = new TiXmlElement("CmdType");
             cmd->LinkEndChild(new TiXmlText("1500"));
             root->LinkEndChild(cmd);
         },
         std::string(kDeclaration) + "\n<Tunnel>\n    <CmdType>1500</CmdType>\n</Tunnel>\n"},
        {"two texts after the start tag",
         [](TiXmlElement* root) {
             // With more than one child the end tag moves to its own line, even if all the
             // children are texts; the texts themselves get no indent or break.
             root->LinkEndChild(new TiXmlText("ab"));
             root->LinkEndChild(new TiXmlText("cd"));
         },
         std::string(kDeclaration) + "\n<Tunnel>abcd\n</Tunnel>\n"},
        {"attributes without children",
         [](TiXmlElement* root) {
             auto* point = new TiXmlElement("PrePoint");
             point->SetAttribute("id", "1");
             point->SetAttribute("code", "7");
             root->LinkEndChild(point);
         },
         std::string(kDeclaration) + "\n<Tunnel>\n    <PrePoint id=\"1\" code=\"7\" />\n</Tunnel>\n"},
        {"nesting, comment and unknown",
         [](TiXmlElement* root) {
             auto* outer = new TiXmlElement("A");
             auto* inner = new TiXmlElement("B");
             inner->LinkEndChild(new TiXmlElement("C"));
             outer->LinkEndChild(inner);
             root->LinkEndChild(outer);
             root->LinkEndChild(new TiXmlComment("note"));
             auto* unknown = new TiXmlUnknown();
             // An unknown node prints just its value on an indented line, without adding angle
             // brackets.
             unknown->SetValue("!DOCTYPE x");
             root->LinkEndChild(unknown);
         },
         std::string(kDeclaration) +
             "\n<Tunnel>\n    <A>\n        <B>\n            <C />\n        </B>\n    </A>\n    <!--note-->\n"
             "    !DOCTYPE x\n</Tunnel>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Print(Tunnel(c.fill)), c.expected);
    }
    // The 87 characters are 39 for the declaration, 8 and 9 for the Tunnel tags, 4 of indent, 23
    // for the CmdType element and 4 line ends.
    EXPECT_EQ(Print(Tunnel([](TiXmlElement* root) {
                  auto* cmd = new TiXmlElement("CmdType");
                  cmd->LinkEndChild(new TiXmlText("1500"));
                  root->LinkEndChild(cmd);
              })).size(),
              87u);
    // A document without nodes prints as an empty text and still counts as a success, which Print
    // checks.
    TiXmlDocument empty;
    EXPECT_EQ(Print(empty), "");
}

TEST(XmlPrint, TextFitsExactlyWithItsTerminatorAndRetriesInALargerBuffer)
{
    TiXmlDocument document = Tunnel(nullptr);
    std::string expected = Print(document);
    // The text is 39 + 1 + 10 + 1 = 51 characters long, so with its terminator it needs exactly 52
    // bytes.
    int exact = static_cast<int>(expected.size()) + 1;

    // Filled with x and larger than needed, so that a missing terminator would show as extra
    // characters in the comparison.
    std::vector<char> buffer(static_cast<std::size_t>(exact) * 4, 'x');
    int counter = 0;
    EXPECT_TRUE(PrintToBuffer(document, buffer.data(), exact, &counter));
    EXPECT_EQ(std::string(buffer.data()), expected);

    counter = 0;
    EXPECT_FALSE(PrintToBuffer(document, buffer.data(), exact - 1, &counter));
    // After a failure the counter has reached at least the 51 bytes on offer, which shows that the
    // space ran out.
    EXPECT_GE(counter, exact - 1);
    // What fitted is still a terminated text inside the buffer.
    EXPECT_LT(std::strlen(buffer.data()), static_cast<std::size_t>(exact - 1));

    counter = 0;
    // The retry offers 51 * 4 = 204 of the 208 bytes and has to replace the cut text completely.
    EXPECT_TRUE(PrintToBuffer(document, buffer.data(), (exact - 1) * 4, &counter));
    EXPECT_EQ(std::string(buffer.data()), expected);
}

TEST(XmlPrint, NodeResultsTellOwnPieceFromChildFailures)
{
    TiXmlElement element("Element");
    // The 100 characters cannot fit in the 64 byte buffer, while the tag name before them can.
    element.SetAttribute("name", std::string(100, 'v'));
    char buffer[64];
    int counter = 0;
    buffer[0] = '\0';
    EXPECT_EQ(PrintToBuffer(element, buffer, 4, 0, &counter), -1);  // "<Element" does not fit
    counter = 0;
    buffer[0] = '\0';
    EXPECT_EQ(PrintToBuffer(element, buffer, sizeof buffer, 0, &counter), -2);  // its attribute does not
    // The attribute that did not fit leaves no part of itself behind, only the space printed
    // before it.
    EXPECT_STREQ(buffer, "<Element ");
}

TEST(XmlPrint, SpecialCharactersSurviveARoundTrip)
{
    // Holds all five characters that XML has predefined entities for, in a value used both as
    // attribute and as text.
    const std::string value = "a<b & \"c\" 'd' > e";
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* root = new TiXmlElement("Root");
    root->SetAttribute("name", value);
    auto* text = new TiXmlElement("Text");
    text->LinkEndChild(new TiXmlText(value));
    root->LinkEndChild(text);
    document.LinkEndChild(root);

    std::string printed = Print(document);
    EXPECT_NE(printed.find("a&lt;b &amp; &quot;c&quot; &apos;d&apos; &gt; e"), std::string::npos);
    TiXmlDocument again;
    ASSERT_TRUE(ParseXmlText(again, printed.c_str()));
    EXPECT_EQ(std::string(again.FirstChildElement("Root")->Attribute("name")), value);
    EXPECT_EQ(std::string(XmlChildText(again.FirstChildElement("Root"), "Text")), value);
}

TEST(XmlPrint, PrintToStringWritesTheSameText)
{
    TiXmlDocument document = Tunnel([](TiXmlElement* root) {
        auto* child = new TiXmlElement("Channel");
        child->SetAttribute("id", "3");
        child->SetAttribute("chlTitle", "<front>");
        root->LinkEndChild(child);
    });
    std::string bounded = Print(document);
    std::vector<char> buffer(4096, '\0');
    // The call names no buffer size, so the 4096 bytes have to be ample for the text.
    PrintToString(document, buffer.data(), 0);
    EXPECT_EQ(std::string(buffer.data()), bounded);
}

}  // namespace
