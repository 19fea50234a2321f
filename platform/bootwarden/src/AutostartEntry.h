#pragma once
// The XDG autostart entry that starts the program at login: where it lives, what it says, and the
// checks on the executable's name it is made from.

#include <string>

namespace bootwarden {

// The entry's file: "<XDG_CONFIG_HOME or ~/.config>/autostart/vela-startup.desktop"; empty when
// neither names an absolute folder.
std::string AutostartEntryPath();

// A bare executable file name as "ssconfig.ini" [Startup] "path" gives it: not empty, no folder
// separators, not "." or "..", no control characters.
bool IsBareExecutableName(const std::string& name);

// One argument of an Exec line, quoted by the desktop-entry rules when it needs quoting, then
// escaped as the entry's string values are.
std::string QuoteExecArgument(const std::string& argument);

// The whole entry for the executable at that absolute path, started in its own folder.
std::string AutostartEntryText(const std::string& executable, const std::string& folder);

// Writes the entry through a temporary file renamed over the old one; false when it cannot.
bool WriteAutostartEntry(const std::string& path, const std::string& text);

}  // namespace bootwarden
