#pragma once
// The unhandled-exception filter: freezes the other threads, writes "<program>.dmp" next to the
// program file and tells the user that the program failed.

#include "mfc/CString.h"
#include "win/Crash.h"

// How the failure is shown; the application installs a message box once windows exist.
using CrashNoticeFunc = void (*)(const wchar_t* text);
void SetCrashNoticeFunction(CrashNoticeFunc notice);

// Installs AppExceptionFilter, with what it needs made ready beforehand.
void InstallCrashFilter();
LONG AppExceptionFilter(EXCEPTION_POINTERS* pointers);
void WriteCrashDump(EXCEPTION_POINTERS* pointers);
void CreateDumpFile();

// The dump file of the program: its folder, its name without extension and ".dmp".
CString CrashDumpPath();
