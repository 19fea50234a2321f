#pragma once
// Tunnel messages: the XML texts (root "Tunnel", first child "CmdType") exchanged with the
// platform servers through the device-logic library. A sender fills a message, builds it and
// copies its text; a received text is peeked for its CmdType and parsed into that message class.

#include <cstdint>

#include <tinyxml.h>

#include "model/AddRefAble.h"

class CTNLProtocolBase : public KV_IAddRefAble {
public:
    CTNLProtocolBase() = default;
    ~CTNLProtocolBase() override;

    // Builds and prints the message; false only when memory ran out (no text is kept then).
    virtual bool BuildXml();
    // False only for a text without a "Tunnel" element; missing fields read as 0 or empty.
    virtual bool ParseXml(const char* text);

    // The text of the last build, or an empty text.
    const char* GetXmlText() const;
    int GetXmlBufferSize() const { return textSize; }

    std::int32_t cmdType = 0;

protected:
    // A document with the declaration, the root "Tunnel" and its "CmdType"; the root is returned.
    TiXmlElement* StartDocument(TiXmlDocument& document) const;
    // Prints the document into a buffer of 8192 bytes, four times larger on every try that does
    // not fit, and keeps it as the message's text.
    bool PrintDocument(const TiXmlDocument& document);
    // Parses the text and reads CmdType; the "Tunnel" element, or null.
    const TiXmlElement* ParseTunnel(TiXmlDocument& document, const char* text);

private:
    void FreeText();

    char* text = nullptr;
    std::int32_t textSize = 0;
};

// The CmdType of a Tunnel text; 0 when it has no "Tunnel" root or no readable CmdType.
int PeekCmdType(const char* text);

// Helpers of the message classes.
void AddTunnelText(TiXmlElement* parent, const char* name, const char* value);
void AddTunnelNumber(TiXmlElement* parent, const char* name, int value);
// The text of the child read as an unsigned decimal; 0 when missing.
std::int32_t TunnelNumber(const TiXmlElement* parent, const char* name);
// "%04d-%02d-%02d %02d:%02d:%02d" in local time, "0" when the time has no local form.
void FormatTunnelTime(std::int64_t time, char* out, std::size_t size);
// The reverse, with the daylight-saving flag cleared; 0 for a text that does not convert.
std::int64_t ParseTunnelTime(const char* text);
