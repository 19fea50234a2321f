/*
 * Checks the helpers that turn XML text into numbers, fixed-size fields and parsed documents,
 * mainly with input that is missing, too long or malformed. Nesting is counted before the parser
 * runs, because the parser recurses once per level and deep input could use up the stack. Files
 * and texts beyond the rules have to come back as false, while large but flat ones still load.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "TestFiles.h"
#include "win/Utf.h"
#include "model/XmlReading.h"

namespace {

// Leading blanks are skipped and reading stops at the first character that is no digit, so " 7x"
// gives 7. Values outside the range are clamped and do not wrap.
TEST(XmlReading, NumbersReadAsSignedThirtyTwoBitDecimals)
{
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"12", 12}, {"-5", -5}, {"abc", 0}, {"", 0}, {" 7x", 7}, {"4294967295", INT_MAX},
                 {"2147483648", INT_MAX}, {"-99999999999", INT_MIN}, {"0012", 12}};
    for (const Case& c : cases)
        EXPECT_EQ(XmlDecimal(c.text), c.value) << c.text;
    EXPECT_EQ(XmlDecimal(nullptr), 0);
}

TEST(XmlReading, TextsAreCutToTheirFieldOnACharacterBoundary)
{
    char field[8];
    CopyFixedText(field, "abcdefghij");
    EXPECT_STREQ(field, "abcdefg");
    // The field holds 7 bytes and a terminator: the six letters leave room for one byte, and the
    // last letter needs two.
    CopyFixedText(field, "abcdef\xc3\xa9");  // the two-byte letter does not fit whole
    EXPECT_STREQ(field, "abcdef");
    CopyFixedText(field, nullptr);
    EXPECT_STREQ(field, "");
}

// An empty close text leaves all the elements open.
std::string Nested(int depth, const std::string& open, const std::string& close)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

// The limit lies between 200 levels, which pass, and 300, which do not.
TEST(XmlReading, DeepNestingIsRefusedBeforeTheParserRecurses)
{
    TiXmlDocument document;
    EXPECT_TRUE(ParseXmlText(document, Nested(200, "<a>", "</a>").c_str()));
    EXPECT_FALSE(ParseXmlText(document, Nested(300, "<a>", "</a>").c_str()));
    EXPECT_FALSE(ParseXmlText(document, Nested(200000, "<a>", "</a>").c_str()));
    EXPECT_FALSE(ParseXmlText(document, Nested(200000, "<a>", "").c_str()));
    // Closing-tag look-alikes inside attribute values, comments, character data and texts do not
    // lower the count.
    for (const char* disguise : {"<a x=\"</a>\">", "<a><!--</a>-->", "<a><![CDATA[</a>]]>", "<a>/>",
                                 "<a><?xml version=\"</a>\"?>", "<a y='/>'>"}) {
        EXPECT_FALSE(ParseXmlText(document, Nested(300, disguise, "</a>").c_str())) << disguise;
        // Without closing tags the parser would refuse the text anyway, so the count is asked
        // directly here.
        EXPECT_FALSE(XmlNestingWithin(Nested(300, disguise, "").c_str(), 300 * 40, XML_MAX_NESTING)) << disguise;
    }
    // Look-alikes are not counted as opened elements either, so 100 real levels still pass.
    EXPECT_TRUE(ParseXmlText(document, Nested(100, "<a x=\"</a>\"><!--</a>-->", "</a>").c_str()));
    // Empty elements do not nest.
    std::string flat = "<r>";
    for (int i = 0; i < 100000; ++i)
        flat += "<e/>";
    flat += "</r>";
    EXPECT_TRUE(ParseXmlText(document, flat.c_str()));
}

TEST(XmlReading, HostileFilesGiveAnErrorNotACrash)
{
    ScratchFolder scratch;
    TiXmlDocument document;
    EXPECT_FALSE(LoadXmlFile(document, scratch.Path("missing.xml").c_str()));
    EXPECT_FALSE(LoadXmlFile(document, nullptr));
    EXPECT_FALSE(LoadXmlFile(document, scratch.Write("empty.xml", "").c_str()));
    // The length 6 is given because the text begins with a zero byte, where a plain C string would
    // end.
    EXPECT_FALSE(LoadXmlFile(document, scratch.Write("binary.xml", std::string("\x00\xff\xfe<\x01>", 6)).c_str()));
    EXPECT_FALSE(LoadXmlFile(document, scratch.Write("open.xml", "<a><b>").c_str()));
    EXPECT_FALSE(LoadXmlFile(document, scratch.Write("deep.xml", Nested(100000, "<a>", "</a>")).c_str()));

    // A 4 MB value loads whole; it is cut to 63 characters only when it is read into the field.
    std::string huge(4 << 20, 'v');
    ASSERT_TRUE(LoadXmlFile(document, scratch.Write("huge.xml", "<a name=\"" + huge + "\"/>").c_str()));
    char field[64];
    ASSERT_TRUE(ReadXmlText(document.FirstChildElement("a"), "name", field));
    EXPECT_EQ(std::string(field), std::string(63, 'v'));

    // Both CR LF and a lone CR become a single LF, also inside an attribute value.
    ASSERT_TRUE(LoadXmlFile(document, scratch.Write("crlf.xml", "<a>\r\n<b v=\"x\r\ny\rz\"/>\r</a>").c_str()));
    EXPECT_STREQ(document.FirstChildElement("a")->FirstChildElement("b")->Attribute("v"), "x\ny\nz");
}

}  // namespace
