#pragma once
// The colour, language, icon and skin-pack files only shape the display: a damaged one leaves
// the display on its fallback. So that this is never silent, standard error (the program's log)
// names each file that cannot be read and each key that cannot be parsed, once per run.

#include "mfc/CString.h"

void LogUnreadableDisplayFile(const CString& path);
void LogUnparsableDisplayKey(const CString& path, const CString& key);
