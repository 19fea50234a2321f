#pragma once
// What the XML documents and Tunnel messages share when they read and write text: the result codes
// and texts, a parse that refuses nesting deep enough to exhaust the parser's stack, and the
// number and text conversions of their attributes.

#include <cstddef>
#include <cstdint>
#include <string>

#include <tinyxml.h>

#include "win/XmlText.h"

constexpr int XML_ERR_INVALID_PARAM = -101;
constexpr int XML_ERR_FILE = -102;
constexpr int XML_ERR_NO_ROOT = -201;
constexpr int XML_ERR_NO_ATTRIBUTE = -202;
constexpr int XML_ERR_CREATE_CRUISE = -205;
constexpr int XML_ERR_CREATE_PREPOINT = -206;

inline constexpr const char* XML_TEXT_INVALID_PARAM = "Invalid Param";
inline constexpr const char* XML_TEXT_LOAD_FAILED = "Load File Failed";
inline constexpr const char* XML_TEXT_SAVE_FAILED = "Save File Failed";
inline constexpr const char* XML_TEXT_NO_ROOT = "Not Found Root Node";
inline constexpr const char* XML_TEXT_NO_ATTRIBUTE = "Not Found Attribute=[%s]";
inline constexpr const char* XML_TEXT_PACKET_FAILED = "Packet XML Failed";

// Largest document file read; larger files are refused rather than read into memory.
constexpr std::size_t XML_MAX_FILE_BYTES = 64u * 1024u * 1024u;

// Parses a text into the document; false for a text that does not parse or nests too deep.
bool ParseXmlText(TiXmlDocument& document, const char* text, std::size_t length);
bool ParseXmlText(TiXmlDocument& document, const char* text);

// Reads and parses a file; false when it cannot be read, is too large, or does not parse.
bool LoadXmlFile(TiXmlDocument& document, const char* path);

// Saves the document as a whole file (win/WholeFile.h) at a native path: false, with the old file
// kept, when it could not be written completely.
bool SaveXmlDocument(const TiXmlDocument& document, const std::string& nativePath);

// A signed 32-bit decimal: text that is no number reads as 0, values beyond the range as its ends.
int XmlDecimal(const char* text);

// The attribute read as XmlDecimal; false when the element lacks it.
bool ReadXmlNumber(const TiXmlElement* element, const char* name, int* value);

// The attribute copied into a fixed field, cut to fit; false when the element lacks it.
bool ReadXmlText(const TiXmlElement* element, const char* name, char* field, std::size_t fieldSize);

template <std::size_t N>
bool ReadXmlText(const TiXmlElement* element, const char* name, char (&field)[N])
{
    return ReadXmlText(element, name, field, N);
}

// The text of a child element ("" when there is none).
const char* XmlChildText(const TiXmlElement* parent, const char* name);

void SetXmlAttributeNumber(TiXmlElement* element, const char* name, int value);
void SetXmlAttributeUnsigned(TiXmlElement* element, const char* name, std::uint32_t value);

// Writes a result text into a document's error field.
void SetXmlErrorText(char* field, std::size_t fieldSize, const char* format, const char* argument = nullptr);

template <std::size_t N>
void SetXmlErrorText(char (&field)[N], const char* format, const char* argument = nullptr)
{
    SetXmlErrorText(field, N, format, argument);
}
