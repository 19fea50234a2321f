#pragma once
// Log rows on their way into the local database: the fixed 784-byte row, filled from a parsed row
// with every text cut at a character boundary inside its field, and the per-user error file that
// keeps the raw text of records naming objects the organisation does not know.

#include "users/LogRecordParser.h"

#include "ovssqlite/OVSSQLite.h"

#include <string>
#include <string_view>

// Converts to the 8-bit code page and copies into a fixed field: as much as fits before the NUL,
// ending on a whole character. Nothing is written past the field.
void CopyLogField(char* field, std::size_t size, std::wstring_view text);

// A zeroed row with the texts, numbers, user and language filled; the query range stays empty.
tagLogData BuildLogData(const LogRow& row, std::wstring_view user, int language);

// A user name as a folder name: separators and reserved characters become "_", and "." and ".."
// cannot climb out of the log folder.
std::wstring SafeLogFolderName(std::wstring_view name);

// Appends the record's own bytes, CR LF, server and user run together, CR LF (at most 1023 bytes)
// to "<folder>log\<user>\error.txt", creating the folders.
// False when the file could not be written.
bool AppendLogErrorFile(const std::wstring& programFolder, std::wstring_view user, std::wstring_view server,
                        std::string_view text);

// The longest 8-bit line the log writes at once.
constexpr std::size_t kLogTextBytesMax = 1023;
