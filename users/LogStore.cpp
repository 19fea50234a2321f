/*
 * Turns a parsed log row into the fixed database row, and appends raw record text to an error file
 * kept per user. BuildLogData passes the texts through CopyLogField with the size of the target
 * field, so a changed field length needs no change here. AppendLogErrorFile runs the user name
 * through SafeLogFolderName before it becomes part of a path.
 */
#include "users/LogStore.h"

#include "win/Files.h"
#include "win/Utf.h"

#include <cstdio>
#include <cstring>

void CopyLogField(char* field, std::size_t size, std::wstring_view text)
{
    CopyFixedText(field, size, WideToUtf8(text));
}

tagLogData BuildLogData(const LogRow& row, std::wstring_view user, int language)
{
    tagLogData data;
    std::memset(&data, 0, sizeof(data));
    CopyLogField(data.time, sizeof(data.time), row.time);
    CopyLogField(data.details, sizeof(data.details), row.details);
    CopyLogField(data.operation, sizeof(data.operation), row.operation);
    CopyLogField(data.result, sizeof(data.result), row.result);
    data.category = row.category;
    data.type = row.type;
    CopyLogField(data.objectId, sizeof(data.objectId), row.objectId);
    data.objectKind = row.objectKind;
    CopyLogField(data.user, sizeof(data.user), user);
    data.language = language;
    return data;
}

std::wstring SafeLogFolderName(std::wstring_view name)
{
    std::wstring safe;
    for (wchar_t ch : name) {
        const bool reserved = ch < 0x20 || std::wcschr(L"\\/:*?\"<>|", ch) != nullptr;
        safe += reserved ? L'_' : ch;
    }
    // Dots are not reserved characters, so these two names pass the loop unchanged; here ".."
    // becomes "__".
    if (safe == L"." || safe == L"..")
        safe.assign(safe.size(), L'_');
    return safe;
}

bool AppendLogErrorFile(const std::wstring& programFolder, std::wstring_view user, std::wstring_view server,
                        std::string_view text)
{
    std::wstring folder = programFolder;
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
        folder += L'\\';
    folder += L"log";
    // The call also fails when the folder already exists, so its result is not read; a folder that
    // really is missing shows when the open fails.
    CreateDirectoryW(folder.c_str(), nullptr);
    folder += L"\\" + SafeLogFolderName(user);
    CreateDirectoryW(folder.c_str(), nullptr);
    FILE* file = _wfopen((folder + L"\\error.txt").c_str(), L"ab");
    if (file == nullptr)
        return false;
    std::string entry(text);
    entry += "\r\n" + WideToUtf8(std::wstring(server) + std::wstring(user)) + "\r\n";
    entry.resize(Utf8PrefixLength(entry, kLogTextBytesMax));
    const bool written = std::fwrite(entry.data(), 1, entry.size(), file) == entry.size();
    // fclose stands first so that the file is closed even after a short write; buffered bytes may
    // fail only at that point.
    return std::fclose(file) == 0 && written;
}
