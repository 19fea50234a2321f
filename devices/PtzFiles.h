#pragma once
// The per-channel PTZ files in "Ptz": ".Preset", the channel's preset entries back to back, and
// ".Cruise", the cruise document's text padded with zeros to exactly 7168 bytes. Paths are Windows
// paths (see PtzFilePath) and go through the platform's file functions.

#include <map>

#include "devices/PtzRecords.h"
#include "mfc/CString.h"
#include "model/XMLCruiseConfig.h"

// The entries of the file; empty when it is missing or holds none. False when it cannot be read.
bool ReadPresetFile(const CString& path, std::map<int, tagPresetEntry>& presets);
// Creates or truncates the file; false when it cannot be written whole.
bool WritePresetFile(const CString& path, const std::map<int, tagPresetEntry>& presets);

// Reads the document; a file that is missing is created empty, and one that does not parse gives
// an empty document. False when the file can be neither read nor created.
bool ReadCruiseFile(const CString& path, XMLCruiseConfig& document);
// Prints the document and writes it: 0 written, the print's own failure (-101, -102) with the
// file untouched, -1 when the file cannot be written whole.
int WriteCruiseFile(const CString& path, XMLCruiseConfig& document);
