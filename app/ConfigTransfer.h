#pragma once
// Moving the program's whole configuration between installations through a folder the operator
// chooses: the main settings file, the two local databases and the administration library's XML
// files and pictures. An export marks its folder with the marker file "VelaSoft.ini"; an import
// takes only a folder that holds it.

//
// The log database is open while the program runs: the export copies it through its connection,
// with what is still in its write-ahead log. The import writes nothing over a live file before every
// file has been staged whole beside its target; the log database and the settings file then wait
// for the next start, when nothing of this run (its closing entry, the frame's rectangle, the lock
// code written at exit) can write over them any more. Every file is written whole and owner-only.

#include "mfc/CString.h"

#include <functional>

struct VelaSQLiteConnection;

enum class ConfigTransferResult {
    Done,
    NoFolder,     // the chosen path is empty
    NoMarker,     // the marker could not be made (export) or opened for writing (import)
    SameFolder,   // the chosen folder is the program folder itself
    BadDatabase,  // import: the folder's log database is damaged or none of ours; nothing changed
    CopyFailed,   // a file could not be written (a full disk, a read-only folder); the import changed nothing
};

// Both folders are full paths with or without a trailing separator. A file missing at the source is
// skipped, as is a folder that cannot be made. On CopyFailed, failedFile (when given) names the file
// that could not be read or written. The log database is the open connection's when one is given,
// else the file's.
ConfigTransferResult ExportConfiguration(const CString& programFolder, const CString& exportFolder,
                                         VelaSQLiteConnection* logDatabase = nullptr, CString* failedFile = nullptr);
ConfigTransferResult ImportConfiguration(const CString& importFolder, const CString& programFolder,
                                         CString* failedFile = nullptr);

// The imported settings file as it waits for the next start: what the import adds to the settings
// (the login to make at that start) is written to this file.
CString ImportedSettingsPath(const CString& programFolder);

// An import is taken whole or not at all: a run killed while it staged the files leaves a set the
// next start removes, one killed while it moved them into place a set the next start finishes.
//
// At the start, before the settings are read: imported settings staged by the last run take the
// place of the program's own, with the rest of the import but the log database. True when they were
// taken.
bool TakeImportedSettings(const CString& programFolder);

// At the start, before the log database is opened: an imported database staged by the last run
// takes the place of the program's own (its write-ahead files dropped with it). A staged file that
// no longer passes the check is removed. True when one was taken.
bool TakeImportedDatabase(const CString& programFolder);

// At the start, after TakeImportedSettings: whether the log database the start opens is one it
// makes, holding no rows (none in the folder yet and no imported one waiting to take its place).
bool LogDatabaseIsNew(const CString& programFolder);

// Tests stop an import part way, as a kill would: the observer is called after each file the import
// stages, marks or moves into place. An empty observer ends the observation.
void ObserveImportSteps(std::function<void()> observer);
