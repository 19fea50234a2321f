/*
 * Builds, prints and parses the XML envelope that Tunnel messages share, and converts their texts,
 * numbers and times. Building runs StartDocument, then the message's own fields, then
 * PrintDocument, which replaces the kept text. Parsing runs ParseTunnel, which stores cmdType and
 * hands back the element to read from. The printed text belongs to the object and lasts until the
 * next build or its destruction.
 */
#include "model/TNLProtocolBase.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

#include "model/XmlPrint.h"
#include "model/XmlReading.h"
#include "win/Time.h"

namespace {

constexpr int kFirstBufferSize = 8192;

}  // namespace

CTNLProtocolBase::~CTNLProtocolBase()
{
    FreeText();
}

void CTNLProtocolBase::FreeText()
{
    // Resetting the pointer matters when the print that follows fails: GetXmlText then gives an
    // empty text instead of freed memory.
    delete[] text;
    text = nullptr;
}

const char* CTNLProtocolBase::GetXmlText() const
{
    return text != nullptr ? text : "";
}

// The returned root belongs to the document and is valid only while that exists.
TiXmlElement* CTNLProtocolBase::StartDocument(TiXmlDocument& document) const
{
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* root = new TiXmlElement("Tunnel");
    document.LinkEndChild(root);
    AddTunnelNumber(root, "CmdType", cmdType);
    return root;
}

bool CTNLProtocolBase::PrintDocument(const TiXmlDocument& document)
{
    FreeText();
    int size = kFirstBufferSize;
    for (;;) {
        char* buffer = new (std::nothrow) char[size];
        if (buffer == nullptr) {
            textSize = 0;
            return false;
        }
        int counter = 0;
        if (PrintToBuffer(document, buffer, size, &counter)) {
            text = buffer;
            // This is the buffer's size, not the text's length: a message of 100 characters still
            // gives 8192.
            textSize = size;
            return true;
        }
        delete[] buffer;
        // Keeps the multiplication from overflowing int. The sizes run 8192, 32768 and so on up to
        // 536870912, which is just above INT_MAX / 4 and so the last one tried.
        if (size > INT_MAX / 4) {
            textSize = 0;
            return false;
        }
        size *= 4;
    }
}

bool CTNLProtocolBase::BuildXml()
{
    TiXmlDocument document;
    StartDocument(document);
    return PrintDocument(document);
}

// The result points into the caller's document, which must outlive its use. The number in the
// message replaces the cmdType set by a constructor; comparing the two is left to the caller.
const TiXmlElement* CTNLProtocolBase::ParseTunnel(TiXmlDocument& document, const char* message)
{
    if (!ParseXmlText(document, message))
        return nullptr;
    const TiXmlElement* tunnel = document.FirstChildElement("Tunnel");
    if (tunnel != nullptr)
        cmdType = TunnelNumber(tunnel, "CmdType");
    return tunnel;
}

bool CTNLProtocolBase::ParseXml(const char* message)
{
    TiXmlDocument document;
    return ParseTunnel(document, message) != nullptr;
}

int PeekCmdType(const char* text)
{
    CTNLProtocolBase message;
    if (!message.ParseXml(text))
        return 0;
    return message.cmdType;
}

void AddTunnelText(TiXmlElement* parent, const char* name, const char* value)
{
    TiXmlElement* element = new TiXmlElement(name);
    // An empty value still gets its text node, so the element prints as a start and an end tag.
    element->LinkEndChild(new TiXmlText(value != nullptr ? value : ""));
    parent->LinkEndChild(element);
}

void AddTunnelNumber(TiXmlElement* parent, const char* name, int value)
{
    // Enough for the longest int, "-2147483648", which needs 12 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    AddTunnelText(parent, name, text);
}

std::int32_t TunnelNumber(const TiXmlElement* parent, const char* name)
{
    const char* text = XmlChildText(parent, name);
    unsigned long long value = std::strtoull(text, nullptr, 10);
    // Clamping first keeps larger values from wrapping: "4294967296" becomes 4294967295, stored as
    // -1, and not 0.
    if (value > UINT_MAX)
        value = UINT_MAX;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

void FormatTunnelTime(std::int64_t time, char* out, std::size_t size)
{
    std::tm fields{};
    if (!PlatformLocalTime(static_cast<std::time_t>(time), &fields)) {
        std::snprintf(out, size, "0");
        return;
    }
    std::snprintf(out, size, "%04d-%02d-%02d %02d:%02d:%02d", fields.tm_year + 1900, fields.tm_mon + 1,
                  fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
}

std::int64_t ParseTunnelTime(const char* text)
{
    std::tm fields{};
    int year = 0;
    int month = 0;
    // All six numbers are required, so a bare date gives 0, and so does the "0" that
    // FormatTunnelTime writes.
    if (text == nullptr || std::sscanf(text, "%d-%d-%d %d:%d:%d", &year, &month, &fields.tm_mday, &fields.tm_hour,
                                       &fields.tm_min, &fields.tm_sec) != 6)
        return 0;
    // Bounds the values before the subtractions below, which could overflow for a year near
    // INT_MIN.
    if (year < -1000000 || year > 1000000 || month < -1000000 || month > 1000000)
        return 0;
    // std::tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_isdst = 0;
    std::time_t time = PlatformMkTime(&fields);
    return time == static_cast<std::time_t>(-1) ? 0 : static_cast<std::int64_t>(time);
}
