#pragma once
// Moving the program's whole configuration between installations through a folder the operator
// chooses: the main settings file, the two local databases and the administration library's XML
// files and pictures. An export marks its folder with the marker file "VelaSoft.ini"; an import
// takes only a folder that holds it.

#include "mfc/CString.h"

enum class ConfigTransferResult {
    Done,
    NoFolder,    // the chosen path is empty
    NoMarker,    // the marker could not be made (export) or opened for writing (import)
    SameFolder,  // the chosen folder is the program folder itself
};

// Both folders are full paths with or without a trailing separator. A file that cannot be copied
// and a folder that cannot be made are skipped: what could be moved is moved.
ConfigTransferResult ExportConfiguration(const CString& programFolder, const CString& exportFolder);
ConfigTransferResult ImportConfiguration(const CString& importFolder, const CString& programFolder);
