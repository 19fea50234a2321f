// The log window's intake: the once-a-second drain of the device-logic library's queued records
// into the local database, the error file of records naming unknown objects, and the closing
// entry that ends the database's use at shut-down.

#include "users/LogDlg.h"

#include "users/LogStore.h"

#include "win/Time.h"

#include <cstdio>
#include <limits>

namespace {

constexpr std::size_t kDrainLimit = 10;
// How long the closing entry waits for the database library's disconnect notice.
constexpr ULONGLONG kDisconnectWaitMs = 5000;

}  // namespace

std::vector<LogRow> CLogDlg::ParseTexts(const std::vector<std::string>& texts)
{
    std::vector<LogRow> rows;
    rows.reserve(texts.size());
    for (const std::string& text : texts) {
        LogRow row;
        bool store = true;
        const bool known = parser.Parse(text, row, store);
        if (store)
            rows.push_back(std::move(row));
        if (!known) {
            std::wstring server, user;
            host.GetUserAndServer(server, user);
            AppendLogErrorFile(host.ProgramFolder(), user, server, text);
        }
    }
    return rows;
}

void CLogDlg::StoreQueuedRecords()
{
    StoreRows(ParseTexts(host.TakeLogTexts(std::numeric_limits<std::size_t>::max())));
}

bool CLogDlg::ProcessLogQueue()
{
    const bool closing = host.IsClosing();
    // At shut-down every text still queued is stored before the closing entry, not lost.
    const std::vector<std::string> texts =
        host.TakeLogTexts(closing ? std::numeric_limits<std::size_t>::max() : kDrainLimit);
    const std::vector<LogRow> rows = ParseTexts(texts);
    if (closing) {
        StoreRows(rows);
        StoreClosingEntry();
        return false;
    }
    // What fails here is tried again at the next drain, and a last time at the end with the whole
    // wait: a database another program holds must not freeze the windows for the whole wait now.
    VELA_SQLITE_HANDLE database = host.Database();
    vela_SQLite_SetRetriedWrites(database, 1);
    host.StoreWaitingRecords(false);
    StoreRows(rows);
    vela_SQLite_SetRetriedWrites(database, 0);
    return texts.size() >= kDrainLimit || !unsaved.empty() || host.RecordsWaiting();
}

bool CLogDlg::ParseLogText(std::string_view text)
{
    LogRow row;
    bool store = true;
    const bool known = parser.Parse(text, row, store);
    if (store)
        StoreLogData(row, false);
    return known;
}

void CLogDlg::RefreshLoginIdentity()
{
    if (loginServer.empty() || loginUser.empty())
        host.GetUserAndServer(loginServer, loginUser);
}

void CLogDlg::StoreRows(const std::vector<LogRow>& rows)
{
    VELA_SQLITE_HANDLE database = host.Database();
    if (database == nullptr || (rows.empty() && unsaved.empty()))
        return;
    RefreshLoginIdentity();
    const int language = host.GetLanguageId();
    for (const LogRow& row : rows)
        unsaved.push_back(BuildLogData(row, loginUser, language));
    if (vela_SQLite_AddLogDataBatch(database, unsaved.data(), static_cast<int>(unsaved.size())) >= 0) {
        unsaved.clear();
        toldStoreFailing = false;
        return;
    }
    // Locked by another program or damaged: the rows wait for the next drain, and the operator
    // hears of it once until the database takes rows again.
    if (!toldStoreFailing) {
        toldStoreFailing = true;
        host.TellLogStoreFailing(T(L"The local database cannot be written; the log entries wait for it."));
    }
}

void CLogDlg::StoreLogData(const LogRow& row, bool final)
{
    VELA_SQLITE_HANDLE database = host.Database();
    if (database == nullptr)
        return;
    RefreshLoginIdentity();
    unsaved.push_back(BuildLogData(row, loginUser, host.GetLanguageId()));
    if (vela_SQLite_AddLogDataBatch(database, unsaved.data(), static_cast<int>(unsaved.size())) >= 0) {
        unsaved.clear();
    } else if (!final) {
        KeepDraining();
    } else {
        std::fprintf(stderr, "OVS200: %zu log entries could not be stored: the local database cannot be written\n",
                     unsaved.size());
    }
    if (final) {
        host.StoreWaitingRecords(true);
        DisconnectDatabase();
    }
}

void CLogDlg::StoreClosingEntry()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    wchar_t time[32];
    swprintf(time, 32, L"%04d-%02d-%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
             now.wSecond);
    RefreshLoginIdentity();
    LogRow row;
    row.time = time;
    row.details = T(L"IP:") + loginServer + L" " + T(L"Port:9000 and user:") + loginUser;
    row.operation = T(L"Close CMS");
    row.result = T(L"Par");
    row.category = 1;
    row.type = 1;
    row.objectKind = 0;
    StoreLogData(row, true);
}

void CLogDlg::DisconnectDatabase()
{
    VELA_SQLITE_HANDLE database = host.Database();
    if (database == nullptr)
        return;
    host.ClearDatabaseNotice();
    vela_SQLite_DisConnect(database);
    host.ForgetDatabase();
    // The notice normally comes back at once; a library that never sends it must not hold the
    // program's exit.
    const ULONGLONG deadline = GetTickCount64() + kDisconnectWaitMs;
    while (!host.DatabaseNoticeArrived() && GetTickCount64() < deadline)
        Sleep(1);
    if (host.TakeRestart())
        host.StartOwnProgram();
}
