/*
 * Gets XML text into a TinyXML document and values out of its elements, and writes both back.
 * LoadXmlFile reads and normalises a file, then joins the path of in-memory text in ParseXmlText,
 * where length and nesting are checked before the parser runs. The small readers report a missing
 * attribute by their result and leave the caller's variable alone, so defaults set beforehand
 * survive.
 */
#include "model/XmlReading.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win/Utf.h"
#include "win/WholeFile.h"

bool ParseXmlText(TiXmlDocument& document, const char* text, std::size_t length)
{
    if (text == nullptr)
        return false;
    // The text ends at the first zero byte or at length, whichever comes first. Empty or too
    // deeply nested text is refused before the document is touched; a parse error comes after its
    // old content is gone.
    std::string copy(text, strnlen(text, length));
    if (copy.empty() || !XmlNestingWithin(copy.data(), copy.size(), XML_MAX_NESTING))
        return false;
    // The parser steps over a UTF-8 sequence by the length its lead byte announces, even when the
    // terminator comes first; a lead byte at the very end would take it past the text. Zeros
    // behind the terminator catch that step.
    copy.append(8, '\0');
    document.Clear();
    document.ClearError();
    document.Parse(copy.c_str(), nullptr, TIXML_ENCODING_UTF8);
    return !document.Error();
}

bool ParseXmlText(TiXmlDocument& document, const char* text)
{
    if (text == nullptr)
        return false;
    return ParseXmlText(document, text, std::strlen(text));
}

bool LoadXmlFile(TiXmlDocument& document, const char* path)
{
    if (path == nullptr)
        return false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    std::string data;
    char chunk[16384];
    std::size_t got;
    bool tooLarge = false;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // Tested before appending, so data never grows past the limit; a file of exactly that size
        // is accepted.
        if (data.size() + got > XML_MAX_FILE_BYTES) {
            tooLarge = true;
            break;
        }
        data.append(chunk, got);
    }
    // fread returns 0 both at the end and on an error, so only ferror tells a complete file from a
    // broken read.
    bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (tooLarge || readError)
        return false;
    // Line ends become single line feeds, as the library does when it reads a file itself.
    std::string normalised;
    normalised.reserve(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '\r') {
            normalised.push_back('\n');
            // Skips the second half of a CR LF pair, so it gives one line feed while a lone CR
            // also gives one: CR CR LF becomes two.
            if (i + 1 < data.size() && data[i + 1] == '\n')
                ++i;
        } else {
            normalised.push_back(data[i]);
        }
    }
    return ParseXmlText(document, normalised.data(), normalised.size());
}

bool SaveXmlDocument(const TiXmlDocument& document, const std::string& nativePath)
{
    // The library's own printer writes to the handle, and its success flag is passed back to
    // WriteWholeFile.
    return WriteWholeFile(nativePath, [&document](std::FILE* file) { return document.SaveFile(file); });
}

// Reads leading digits and ignores the rest: "12ab" gives 12, "abc" gives 0. Values outside int
// are clamped, so "3000000000" gives 2147483647.
int XmlDecimal(const char* text)
{
    if (text == nullptr)
        return 0;
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// True means the attribute exists, not that it is numeric. A null value pointer makes this a pure
// presence test.
bool ReadXmlNumber(const TiXmlElement* element, const char* name, int* value)
{
    const char* text = element != nullptr ? element->Attribute(name) : nullptr;
    if (text == nullptr)
        return false;
    if (value != nullptr)
        *value = XmlDecimal(text);
    return true;
}

bool ReadXmlText(const TiXmlElement* element, const char* name, char* field, std::size_t fieldSize)
{
    const char* text = element != nullptr ? element->Attribute(name) : nullptr;
    if (text == nullptr)
        return false;
    CopyFixedText(field, fieldSize, text);
    return true;
}

// Never null, so callers can use it as a string directly. A found text belongs to the document and
// lasts only as long as its node.
const char* XmlChildText(const TiXmlElement* parent, const char* name)
{
    const TiXmlElement* child = parent != nullptr ? parent->FirstChildElement(name) : nullptr;
    const char* text = child != nullptr ? child->GetText() : nullptr;
    return text != nullptr ? text : "";
}

void SetXmlAttributeNumber(TiXmlElement* element, const char* name, int value)
{
    // Enough for the longest int, -2147483648, with its 11 characters and terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    element->SetAttribute(name, text);
}

void SetXmlAttributeUnsigned(TiXmlElement* element, const char* name, std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    element->SetAttribute(name, text);
}

// The format may take one string argument at most; a longer message is cut to the field and stays
// terminated.
void SetXmlErrorText(char* field, std::size_t fieldSize, const char* format, const char* argument)
{
    if (field == nullptr || fieldSize == 0)
        return;
    std::snprintf(field, fieldSize, format, argument != nullptr ? argument : "");
}
