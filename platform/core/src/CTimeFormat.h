#pragma once
// The strftime of the Microsoft runtime in the C locale, shared by CTime and COleDateTime.

#include <ctime>
#include <string>

namespace vela_time {

// zone: the name %z and %Z print (the runtime prints the zone name for both); may be empty.
std::wstring FormatTm(const wchar_t* format, const std::tm& fields, const std::wstring& zone);

// %D %H %M %S %% of the time-span classes.
std::wstring FormatSpan(const wchar_t* format, long long days, int hours, int minutes, int seconds);

}  // namespace vela_time
