/*
 * Builds and writes the desktop entry that starts the program at login. The entry path comes from
 * the environment, and the text from an executable path and its folder. An Exec argument passes
 * through two layers, Exec quoting first and then string escaping, and their order must stay.
 */
#include "AutostartEntry.h"
#include "win/WholeFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace bootwarden {
namespace {

// A string value of a desktop entry: backslashes and line breaks escaped.
std::string EscapeValue(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

}  // namespace

std::string AutostartEntryPath()
{
    std::string base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one, and HOME is tried instead.
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/')
            return {};
        base = std::string(home) + "/.config";
    }
    return base + "/autostart/vela-startup.desktop";
}

bool IsBareExecutableName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // Unsigned, so UTF-8 bytes from 0x80 up do not turn negative and count as control characters.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::string QuoteExecArgument(const std::string& argument)
{
    static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string quoted;
    bool needsQuotes = argument.empty();
    for (char c : argument) {
        if (reserved.find(c) != std::string::npos)
            needsQuotes = true;
        // Inside quotes these four take a backslash; '%' is a field code unless doubled.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    if (needsQuotes)
        quoted = "\"" + quoted + "\"";
    // The second layer doubles the backslashes of the first: a dollar sign became \$ above and is
    // written as \\$.
    return EscapeValue(quoted);
}

std::string AutostartEntryText(const std::string& executable, const std::string& folder)
{
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=OVS200\n";
    text += "Comment=Starts the video surveillance client at login\n";
    text += "Exec=" + QuoteExecArgument(executable) + "\n";
    text += "Path=" + EscapeValue(folder) + "\n";
    text += "Terminal=false\n";
    text += "X-GNOME-Autostart-enabled=true\n";
    return text;
}

bool WriteAutostartEntry(const std::string& path, const std::string& text)
{
    std::error_code error;
    const std::filesystem::path target(path);
    // The error is dropped on purpose: if the folder is missing, the write below fails and reports
    // it.
    std::filesystem::create_directories(target.parent_path(), error);
    return WriteWholeFile(path, text);
}

}  // namespace bootwarden
