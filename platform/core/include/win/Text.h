#pragma once
// Text services of the Win32 face: code-page conversions (the "ANSI code page" is UTF-8 here),
// the lstr* family, the C runtime's Microsoft extensions (_wtoi, _wcsicmp, _itow, the *_s copies)
// and printf/scanf with Microsoft's format rules: in a wide format "%s" is a wide string and "%S"
// a narrow one, "%ld" is 32-bit like LONG, "%I64d" is 64-bit and "%Id" pointer-sized.
//
// Every printf-style front end here (and CString::Format) goes through WinFormat/WinFormatV.
// The front ends are variadic templates so that an object with GetString() (CString, CStringA)
// passes as its text, as MFC code expects; any other class type is refused at compile time.

// The C library's own swprintf/swscanf follow the C rules for "%s"; they are declared before our
// macros below replace the names.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>
#include <type_traits>

#include "win/LastError.h"
#include "win/Types.h"
#include "win/Utf.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_MACCP = 2;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_SYMBOL = 42;
constexpr UINT CP_UTF7 = 65000;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_COMPOSITE = 0x00000002;
constexpr DWORD MB_USEGLYPHCHARS = 0x00000004;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_COMPOSITECHECK = 0x00000200;
constexpr DWORD WC_DISCARDNS = 0x00000010;
constexpr DWORD WC_SEPCHARS = 0x00000020;
constexpr DWORD WC_DEFAULTCHAR = 0x00000040;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

// Every code page converts as UTF-8, the platform's only 8-bit encoding. wchar_t is UTF-32 here,
// so a character outside the BMP counts as one wide character, not two.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte,
    LPWSTR wideChar, int cchWideChar);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar,
    LPSTR multiByte, int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar);
UINT GetACP();
UINT GetOEMCP();

int lstrlenW(LPCWSTR text);
int lstrlenA(LPCSTR text);
LPWSTR lstrcpyW(LPWSTR dest, LPCWSTR source);
LPSTR lstrcpyA(LPSTR dest, LPCSTR source);
// Copies at most maxLength - 1 characters and always terminates.
LPWSTR lstrcpynW(LPWSTR dest, LPCWSTR source, int maxLength);
LPSTR lstrcpynA(LPSTR dest, LPCSTR source, int maxLength);
LPWSTR lstrcatW(LPWSTR dest, LPCWSTR source);
LPSTR lstrcatA(LPSTR dest, LPCSTR source);
// -1, 0 or 1; ordinal by code point, the *i forms without case.
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpA(LPCSTR a, LPCSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
int lstrcmpiA(LPCSTR a, LPCSTR b);
inline int lstrlen(LPCWSTR text) { return lstrlenW(text); }
inline LPWSTR lstrcpy(LPWSTR dest, LPCWSTR source) { return lstrcpyW(dest, source); }
inline LPWSTR lstrcpyn(LPWSTR dest, LPCWSTR source, int maxLength) { return lstrcpynW(dest, source, maxLength); }
inline LPWSTR lstrcat(LPWSTR dest, LPCWSTR source) { return lstrcatW(dest, source); }
inline int lstrcmp(LPCWSTR a, LPCWSTR b) { return lstrcmpW(a, b); }
inline int lstrcmpi(LPCWSTR a, LPCWSTR b) { return lstrcmpiW(a, b); }

// Case mapping of wide characters, independent of the process locale: ASCII, Latin-1,
// Latin Extended-A, Greek, Cyrillic and the full-width Latin letters. Narrow text maps ASCII only,
// so that UTF-8 sequences are never altered.
wchar_t WinToLower(wchar_t c);
wchar_t WinToUpper(wchar_t c);
char WinToLower(char c);
char WinToUpper(char c);
bool WinIsSpace(wchar_t c);
bool WinIsSpace(char c);

int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count);
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);
inline int _wcsicoll(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b); }
inline int _wcscoll(const wchar_t* a, const wchar_t* b) { return wcscmp(a, b); }
inline int wcsicmp(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b); }
inline int stricmp(const char* a, const char* b) { return _stricmp(a, b); }
inline int _strcmpi(const char* a, const char* b) { return _stricmp(a, b); }
wchar_t* _wcslwr(wchar_t* text);
wchar_t* _wcsupr(wchar_t* text);
char* _strlwr(char* text);
char* _strupr(char* text);
inline wchar_t* _wcsdup(const wchar_t* text) { return wcsdup(text); }
inline char* _strdup(const char* text) { return strdup(text); }

// Numbers from text: leading blanks, an optional sign, decimal digits; no number reads as 0 and
// values beyond the type's range saturate, as the Microsoft runtime does.
int _wtoi(const wchar_t* text);
LONG _wtol(const wchar_t* text);
__int64 _wtoi64(const wchar_t* text);
__int64 _atoi64(const char* text);
double _wtof(const wchar_t* text);

// Numbers to text in radix 2..36 (an invalid radix gives ""); a negative value gets a sign only in
// radix 10, other radices show the bits as unsigned. The pointer forms trust the caller's buffer
// (65 characters always suffice); the *_s forms cannot overflow.
wchar_t* _itow(int value, wchar_t* buffer, int radix);
wchar_t* _ltow(LONG value, wchar_t* buffer, int radix);
wchar_t* _ultow(ULONG value, wchar_t* buffer, int radix);
wchar_t* _i64tow(__int64 value, wchar_t* buffer, int radix);
wchar_t* _ui64tow(UINT64 value, wchar_t* buffer, int radix);
char* _itoa(int value, char* buffer, int radix);
char* _ltoa(LONG value, char* buffer, int radix);
char* _ultoa(ULONG value, char* buffer, int radix);
char* _i64toa(__int64 value, char* buffer, int radix);
char* _ui64toa(UINT64 value, char* buffer, int radix);

using errno_t = int;
constexpr errno_t STRUNCATE = 80;
#ifndef _TRUNCATE
#define _TRUNCATE (static_cast<size_t>(-1))
#endif

// Bounded conversions: 0 on success, EINVAL for a bad buffer, ERANGE when the text did not fit
// (the buffer then holds as much as fits, never more than sizeInChars - 1 characters).
errno_t _itow_s(int value, wchar_t* buffer, size_t sizeInChars, int radix);
errno_t _i64tow_s(__int64 value, wchar_t* buffer, size_t sizeInChars, int radix);
errno_t _ultow_s(ULONG value, wchar_t* buffer, size_t sizeInChars, int radix);
errno_t _itoa_s(int value, char* buffer, size_t sizeInChars, int radix);
errno_t _i64toa_s(__int64 value, char* buffer, size_t sizeInChars, int radix);
errno_t _ultoa_s(ULONG value, char* buffer, size_t sizeInChars, int radix);
template <size_t N>
errno_t _itow_s(int value, wchar_t (&buffer)[N], int radix) { return _itow_s(value, buffer, N, radix); }
template <size_t N>
errno_t _itoa_s(int value, char (&buffer)[N], int radix) { return _itoa_s(value, buffer, N, radix); }

// Safe copies. A text that does not fit is cut (at a character boundary for UTF-8) and
// terminated, and the result is ERANGE (STRUNCATE when the caller asked for _TRUNCATE); a missing
// buffer or source is EINVAL. They never write past sizeInChars.
errno_t wcscpy_s(wchar_t* dest, size_t sizeInChars, const wchar_t* source);
errno_t strcpy_s(char* dest, size_t sizeInBytes, const char* source);
errno_t wcsncpy_s(wchar_t* dest, size_t sizeInChars, const wchar_t* source, size_t count);
errno_t strncpy_s(char* dest, size_t sizeInBytes, const char* source, size_t count);
errno_t wcscat_s(wchar_t* dest, size_t sizeInChars, const wchar_t* source);
errno_t strcat_s(char* dest, size_t sizeInBytes, const char* source);
errno_t wcsncat_s(wchar_t* dest, size_t sizeInChars, const wchar_t* source, size_t count);
errno_t strncat_s(char* dest, size_t sizeInBytes, const char* source, size_t count);
template <size_t N>
errno_t wcscpy_s(wchar_t (&dest)[N], const wchar_t* source) { return wcscpy_s(dest, N, source); }
template <size_t N>
errno_t strcpy_s(char (&dest)[N], const char* source) { return strcpy_s(dest, N, source); }
template <size_t N>
errno_t wcsncpy_s(wchar_t (&dest)[N], const wchar_t* source, size_t count) { return wcsncpy_s(dest, N, source, count); }
template <size_t N>
errno_t strncpy_s(char (&dest)[N], const char* source, size_t count) { return strncpy_s(dest, N, source, count); }
template <size_t N>
errno_t wcscat_s(wchar_t (&dest)[N], const wchar_t* source) { return wcscat_s(dest, N, source); }
template <size_t N>
errno_t strcat_s(char (&dest)[N], const char* source) { return strcat_s(dest, N, source); }
template <size_t N>
errno_t wcsncat_s(wchar_t (&dest)[N], const wchar_t* source, size_t count) { return wcsncat_s(dest, N, source, count); }
template <size_t N>
errno_t strncat_s(char (&dest)[N], const char* source, size_t count) { return strncat_s(dest, N, source, count); }
inline wchar_t* wcstok_s(wchar_t* text, const wchar_t* delimiters, wchar_t** context) { return wcstok(text, delimiters, context); }
inline char* strtok_s(char* text, const char* delimiters, char** context) { return strtok_r(text, delimiters, context); }

// The formatter. WinFormatV appends nothing on a malformed tail; "%n" writes nothing.
std::wstring WinFormatV(const wchar_t* format, va_list args);
std::string WinFormatV(const char* format, va_list args);
std::wstring WinFormatC(const wchar_t* format, ...);
std::string WinFormatC(const char* format, ...);

// An argument as it passes through "...": objects with GetString() pass as their text.
template <class T>
auto WinFormatArg(const T& value)
{
    if constexpr (requires { value.GetString(); })
        return value.GetString();
    else if constexpr (std::is_array_v<T>)
        return static_cast<const std::remove_extent_t<T>*>(value);
    else
        return value;
}

template <class... Args>
std::wstring WinFormat(const wchar_t* format, const Args&... args)
{
    return WinFormatC(format, WinFormatArg(args)...);
}

template <class... Args>
std::string WinFormat(const char* format, const Args&... args)
{
    return WinFormatC(format, WinFormatArg(args)...);
}

// Result helpers behind the buffer front ends; "count" as the front end of the same name takes it.
int WinPrintfS(wchar_t* buffer, size_t sizeInChars, const std::wstring& text);
int WinPrintfS(char* buffer, size_t sizeInBytes, const std::string& text);
int WinPrintfN(wchar_t* buffer, size_t count, const std::wstring& text);
int WinPrintfN(char* buffer, size_t count, const std::string& text);
int WinPrintfNS(wchar_t* buffer, size_t sizeInChars, size_t count, const std::wstring& text);
int WinPrintfNS(char* buffer, size_t sizeInBytes, size_t count, const std::string& text);

// swprintf_s/sprintf_s: the length written, or -1 and an empty buffer when the text does not fit.
template <class... Args>
int swprintf_s(wchar_t* buffer, size_t sizeInChars, const wchar_t* format, const Args&... args)
{
    return WinPrintfS(buffer, sizeInChars, WinFormat(format, args...));
}
template <size_t N, class... Args>
int swprintf_s(wchar_t (&buffer)[N], const wchar_t* format, const Args&... args)
{
    return WinPrintfS(buffer, N, WinFormat(format, args...));
}
template <class... Args>
int sprintf_s(char* buffer, size_t sizeInBytes, const char* format, const Args&... args)
{
    return WinPrintfS(buffer, sizeInBytes, WinFormat(format, args...));
}
template <size_t N, class... Args>
int sprintf_s(char (&buffer)[N], const char* format, const Args&... args)
{
    return WinPrintfS(buffer, N, WinFormat(format, args...));
}
inline int vswprintf_s(wchar_t* buffer, size_t sizeInChars, const wchar_t* format, va_list args)
{
    return WinPrintfS(buffer, sizeInChars, WinFormatV(format, args));
}
inline int vsprintf_s(char* buffer, size_t sizeInBytes, const char* format, va_list args)
{
    return WinPrintfS(buffer, sizeInBytes, WinFormatV(format, args));
}

// _snwprintf/_snprintf: at most count characters including the terminator, which is always
// written; the length, or -1 when the text was cut.
template <class... Args>
int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, const Args&... args)
{
    return WinPrintfN(buffer, count, WinFormat(format, args...));
}
template <class... Args>
int _snprintf(char* buffer, size_t count, const char* format, const Args&... args)
{
    return WinPrintfN(buffer, count, WinFormat(format, args...));
}
inline int _vsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args)
{
    return WinPrintfN(buffer, count, WinFormatV(format, args));
}
inline int _vsnprintf(char* buffer, size_t count, const char* format, va_list args)
{
    return WinPrintfN(buffer, count, WinFormatV(format, args));
}

// _snwprintf_s/_snprintf_s: at most count characters (or as many as fit with _TRUNCATE, giving -1
// when cut); a text that does not fit otherwise leaves an empty buffer and gives -1.
template <class... Args>
int _snwprintf_s(wchar_t* buffer, size_t sizeInChars, size_t count, const wchar_t* format, const Args&... args)
{
    return WinPrintfNS(buffer, sizeInChars, count, WinFormat(format, args...));
}
template <size_t N, class... Args>
int _snwprintf_s(wchar_t (&buffer)[N], size_t count, const wchar_t* format, const Args&... args)
{
    return WinPrintfNS(buffer, N, count, WinFormat(format, args...));
}
template <class... Args>
int _snprintf_s(char* buffer, size_t sizeInBytes, size_t count, const char* format, const Args&... args)
{
    return WinPrintfNS(buffer, sizeInBytes, count, WinFormat(format, args...));
}
template <size_t N, class... Args>
int _snprintf_s(char (&buffer)[N], size_t count, const char* format, const Args&... args)
{
    return WinPrintfNS(buffer, N, count, WinFormat(format, args...));
}
inline int _vsnwprintf_s(wchar_t* buffer, size_t sizeInChars, size_t count, const wchar_t* format, va_list args)
{
    return WinPrintfNS(buffer, sizeInChars, count, WinFormatV(format, args));
}
inline int _vsnprintf_s(char* buffer, size_t sizeInBytes, size_t count, const char* format, va_list args)
{
    return WinPrintfNS(buffer, sizeInBytes, count, WinFormatV(format, args));
}

// wsprintf writes at most 1024 characters on Windows and takes no size; here it takes only an
// array, whose size bounds it as well. Gives the length written.
template <size_t N, class... Args>
int wsprintfW(wchar_t (&buffer)[N], const wchar_t* format, const Args&... args)
{
    static_assert(N > 0);
    WinPrintfN(buffer, N < 1025 ? N : 1025, WinFormat(format, args...));
    return static_cast<int>(std::wcslen(buffer));
}
template <size_t N, class... Args>
int wsprintfA(char (&buffer)[N], const char* format, const Args&... args)
{
    static_assert(N > 0);
    WinPrintfN(buffer, N < 1025 ? N : 1025, WinFormat(format, args...));
    return static_cast<int>(std::strlen(buffer));
}
template <size_t N, class... Args>
int wsprintf(wchar_t (&buffer)[N], const wchar_t* format, const Args&... args)
{
    return wsprintfW(buffer, format, args...);
}

// swprintf in both of Microsoft's forms, with its rules for "%s": with a count (as
// _snwprintf_s with _TRUNCATE, -1 when cut) and, for an array, without one.
template <class... Args>
int WinSwprintf(wchar_t* buffer, size_t count, const wchar_t* format, const Args&... args)
{
    return WinPrintfNS(buffer, count, _TRUNCATE, WinFormat(format, args...));
}
template <size_t N, class... Args>
int WinSwprintf(wchar_t (&buffer)[N], const wchar_t* format, const Args&... args)
{
    return WinPrintfNS(buffer, N, _TRUNCATE, WinFormat(format, args...));
}

// sscanf/swscanf with Microsoft's rules: "%s", "%c" and "%[" of a wide format fill wide buffers,
// "%S" and "%C" narrow ones; "%ld" fills a 32-bit LONG, "%I64d" a 64-bit integer. A plain C
// "long" is 64-bit here: read it with "%I64d" or read into a LONG.
int WinSwscanf(const wchar_t* text, const wchar_t* format, ...);
int WinSscanf(const char* text, const char* format, ...);
int WinVswscanf(const wchar_t* text, const wchar_t* format, va_list args);
int WinVsscanf(const char* text, const char* format, va_list args);
// The format the C library reads with the same meaning.
std::wstring WinScanFormatToC(const wchar_t* format);
std::string WinScanFormatToC(const char* format);

#define swprintf WinSwprintf
#define swscanf WinSwscanf
#define _swprintf WinSwprintf

// TCHAR is wchar_t: the generic-text names map to the wide functions.
#define _tcslen wcslen
#define _tcsnlen wcsnlen
#define _tcscpy wcscpy
#define _tcsncpy wcsncpy
#define _tcscpy_s wcscpy_s
#define _tcsncpy_s wcsncpy_s
#define _tcscat wcscat
#define _tcsncat wcsncat
#define _tcscat_s wcscat_s
#define _tcsncat_s wcsncat_s
#define _tcscmp wcscmp
#define _tcsncmp wcsncmp
#define _tcsicmp _wcsicmp
#define _tcsnicmp _wcsnicmp
#define _tcscoll _wcscoll
#define _tcsicoll _wcsicoll
#define _tcschr wcschr
#define _tcsrchr wcsrchr
#define _tcsstr wcsstr
#define _tcspbrk wcspbrk
#define _tcsspn wcsspn
#define _tcscspn wcscspn
#define _tcstok_s wcstok_s
#define _tcsdup _wcsdup
#define _tcslwr _wcslwr
#define _tcsupr _wcsupr
#define _tcstol wcstol
#define _tcstoul wcstoul
#define _tcstod wcstod
#define _tcstoi64 wcstoll
#define _tcstoui64 wcstoull
#define _ttoi _wtoi
#define _ttol _wtol
#define _tstoi _wtoi
#define _tstol _wtol
#define _ttoi64 _wtoi64
#define _tstoi64 _wtoi64
#define _ttof _wtof
#define _tstof _wtof
#define _itot _itow
#define _ltot _ltow
#define _ultot _ultow
#define _i64tot _i64tow
#define _ui64tot _ui64tow
#define _itot_s _itow_s
#define _stprintf WinSwprintf
#define _stprintf_s swprintf_s
#define _sntprintf _snwprintf
#define _sntprintf_s _snwprintf_s
#define _vstprintf_s vswprintf_s
#define _vsntprintf _vsnwprintf
#define _vsntprintf_s _vsnwprintf_s
#define _stscanf WinSwscanf
#define _istdigit iswdigit
#define _istxdigit iswxdigit
#define _istalpha iswalpha
#define _istalnum iswalnum
#define _istspace WinIsSpace
#define _istupper iswupper
#define _istlower iswlower
#define _istprint iswprint
#define _totlower WinToLower
#define _totupper WinToUpper
#define _tcsftime wcsftime
