#pragma once
// The workstation's lock code as it is kept: section "Ex", key "License" of "VSoft_Config.ini"
// holds a salted hash of the code's UTF-8 text ("pbkdf2-sha256$..."), never the code itself. An
// empty value means no code is set. A value of hexadecimal digit pairs, one pair per character,
// is a code kept by an older version: it still confirms its code and is replaced by the hash at
// the next write. Any other value matches nothing and is never overwritten.

#include "mfc/CString.h"

// The stored form of a code: empty for an empty code.
CString HashLockCode(const CString& code);
// True when the typed text is the code the stored form stands for.
bool LockCodeMatches(const CString& stored, const CString& typed);
// The form to write for a stored value: a hash stays, an old value of digit pairs becomes the
// hash of its code; false for a value of no known form, which is to be left as it is.
bool LockCodeForWriting(const CString& stored, CString& written);
// Writes the stored form to [Ex] "License" of the configuration file; false when it could not.
bool WriteLockCode(const CString& configPath, const CString& stored);
