#pragma once
// Printing of XML nodes into a caller's character buffer, in the layout of the library's own file
// printer: four blanks per level, " />" for an element without children, a lone text child on
// the start tag's line, the declaration on a line of its own.
//
// The bounded forms count every printed character in the caller's counter and fail, appending
// nothing more, as soon as the text (with its terminator) would not fit the buffer. Attribute
// values and texts are written with the five XML entities escaped, so that the parser reads back
// what was printed.

#include <tinyxml.h>

// Clears the buffer and prints every top-level node followed by a line feed; true when it fitted.
bool PrintToBuffer(const TiXmlDocument& document, char* buffer, int size, int* counter);

// Appends one node (and everything under it) to the zero-terminated text in the buffer: 0 when it
// fitted, -1 when one of its own pieces did not, -2 when a child or attribute did not.
int PrintToBuffer(const TiXmlNode& node, char* buffer, int size, int depth, int* counter);
int PrintToBuffer(const TiXmlAttribute& attribute, char* buffer, int size, int depth, int* counter);

// The same text appended with no limit: the buffer must have room for all of it.
void PrintToString(const TiXmlNode& node, char* buffer, int depth);
void PrintToString(const TiXmlAttribute& attribute, char* buffer, int depth);
