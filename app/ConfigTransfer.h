#pragma once
// Moving the program's whole configuration between installations through a folder the operator
// chooses: the main settings file, the two local databases and the administration library's XML
// files and pictures. An export marks its folder with the marker file "VelaSoft.ini"; an import
// takes only a folder that holds it.

//
// The log database is open while the program runs: the export copies it through its connection,
// with what is still in its write-ahead log; the import checks the chosen one, stages it beside
// the program's own and leaves the swap to the next start, when no connection of this run can
// write to either any more. Every file is written whole (win/WholeFile.h).

#include "mfc/CString.h"

struct VelaSQLiteConnection;

enum class ConfigTransferResult {
    Done,
    NoFolder,        // the chosen path is empty
    NoMarker,        // the marker could not be made (export) or opened for writing (import)
    SameFolder,      // the chosen folder is the program folder itself
    BadDatabase,     // import: the folder's log database is damaged or none of ours; nothing changed
    DatabaseFailed,  // export: the open log database could not be copied
};

// Both folders are full paths with or without a trailing separator. A file that cannot be copied
// and a folder that cannot be made are skipped: what could be moved is moved. The log database is
// the open connection's when one is given, else the file's.
ConfigTransferResult ExportConfiguration(const CString& programFolder, const CString& exportFolder,
                                         VelaSQLiteConnection* logDatabase = nullptr);
ConfigTransferResult ImportConfiguration(const CString& importFolder, const CString& programFolder);

// At the start, before the log database is opened: an imported database staged by the last run
// takes the place of the program's own (its write-ahead files dropped with it). A staged file that
// no longer passes the check is removed. True when one was taken.
bool TakeImportedDatabase(const CString& programFolder);
