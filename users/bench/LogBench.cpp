// The operation log's costs, each against the same work done directly in a reference measured in
// the same run:
// - storing a year of rows (1,000,000, built from the vocabulary: several users and objects) in
//   transactions of 1,000 through the batched entry, against plain SQLite preparing and stepping
//   the same INSERT into a table of the same schema, indexes and journal mode;
// - the window's query of a page for filters from one user's day to the whole year, against the
//   same rows selected directly on SQLite;
// - refilling the list with 50,000 fetched rows (the largest log number), against appending the
//   same rows to a list view directly.
// Run: build/test/bench/users_bench (the databases go to the system's temporary folder).

#include "users/LogDlg.h"
#include "users/LogQuery.h"
#include "users/LogStore.h"
#include "users/LogVocabulary.h"

#include "LogResources.h"
#include "model/OrganizationCache.h"
#include "win/Controls.h"
#include "win/Time.h"

#include "BenchReference.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Has to stay a multiple of kBatchRows: the storing loops take whole batches, here 1,000 of them,
// and would read past the last row otherwise.
constexpr int kYearRows = 1000000;
constexpr int kBatchRows = 1000;
constexpr int kListRows = 50000;
constexpr std::time_t kYearStart = 1704067200;  // 2024-01-01 00:00:00 UTC

// BuildRows picks from these three tables with the fixed divisors 4, 7 and 4, so a change in their
// lengths must be made there too.
const char* const kUsers[] = {"admin", "operator", "guard1", "guard2"};
// The first four get object kind 2 in BuildRows and the last three kind 6, so the order matters.
const char* const kObjects[] = {"1001", "1002", "1003", "1004", "H-01", "IDMS-01", "S-01"};
const char* const kDetails[] = {
    "Device\uFF1ALobby DVR Channel\uFF1AReception Main window number\uFF1A3",
    "Device\uFF1AWarehouse NVR Channel\uFF1ALoading bay 2 Text info\uFF1Astream paused while the recorder restarts",
    "Device\uFF1APerimeter host AlarmType\uFF1AHostAlarm Channel\uFF1AFence zone 4",
    "UserName\uFF1Aoperator FileName\uFF1A2024-03-21-lobby.mp4 filelength\uFF1A10485760Bite",
};

// The process id keeps two runs at the same time from sharing a file. Within one run a name gives
// the same path again, which main relies on to delete the files.
std::filesystem::path BenchFile(const std::string& name)
{
    return std::filesystem::temp_directory_path() / ("users-bench-" + std::to_string(::getpid()) + "-" + name);
}

// The result takes 19 characters and a terminator, so size must be at least 20. Written from the
// year down to the second, the texts sort in time order, which lets the queries compare them as
// strings.
void FormatUtc(std::time_t time, char* out, std::size_t size)
{
    std::tm tm{};
    gmtime_r(&time, &tm);
    std::strftime(out, size, "%Y-%m-%d %H:%M:%S", &tm);
}

// Rows spread evenly over `span` seconds from `start`, cycling through the vocabulary's operations,
// the users, the objects and the detail texts.
std::vector<tagLogData> BuildRows(int count, std::time_t start, std::time_t span)
{
    std::vector<tagLogData> rows(static_cast<std::size_t>(count));
    // The vocabulary is a contiguous range, so the distance between its ends is the number of
    // operations.
    const int operations = static_cast<int>(LogOperationsEnd() - LogOperationsBegin());
    for (int i = 0; i < count; ++i) {
        tagLogData& row = rows[static_cast<std::size_t>(i)];
        // Cleared first, so that the fields not set below hold zeros and not leftover bytes.
        std::memset(&row, 0, sizeof(row));
        const LogOperation& operation = LogOperationsBegin()[i % operations];
        // Multiplied before dividing, in 64 bits: row 500,000 of the year is 500,000 * 31,622,400
        // / 1,000,000 = 15,811,200 seconds, or 183 days, after the start, which is 2024-07-02
        // 00:00:00. Since i stays below count, no row reaches start + span.
        FormatUtc(start + static_cast<std::time_t>(static_cast<std::int64_t>(i) * span / count), row.time,
                  sizeof row.time);
        LogRow parsed;
        parsed.operation = operation.text;
        // One row in 17 gets the other result, beginning with row 0.
        parsed.result = i % 17 == 0 ? L"Connect Discon" : L"Par";
        CopyLogField(row.operation, sizeof row.operation, parsed.operation);
        CopyLogField(row.result, sizeof row.result, parsed.result);
        std::snprintf(row.details, sizeof row.details, "%s", kDetails[i % 4]);
        std::snprintf(row.objectId, sizeof row.objectId, "%s", kObjects[i % 7]);
        // The user changes every third row: rows 0 to 2 are admin, 3 to 5 operator, and row 12 is
        // admin again. With i % 4 each user would be tied to a single detail text.
        std::snprintf(row.user, sizeof row.user, "%s", kUsers[(i / 3) % 4]);
        row.category = operation.category;
        row.type = operation.type;
        // Follows the order of kObjects: remainders 0 to 3 are the numeric ids, 4 to 6 the others.
        row.objectKind = i % 7 < 4 ? 2 : 6;
        // The same language as in QueryOf, BenchHost and the reference's SELECT; rows of another
        // one would not be found there.
        row.language = 2;
    }
    return rows;
}

const std::vector<tagLogData>& YearRows()
{
    // Built on the first call and shared by the benchmarks from then on. 2024 is a leap year,
    // hence 366 days.
    static const std::vector<tagLogData> rows = BuildRows(kYearRows, kYearStart, 366 * 86400);
    return rows;
}

VELA_SQLITE_HANDLE FreshDatabase(const std::filesystem::path& path)
{
    // The journal files go too: a leftover write-ahead log must not meet a new database of the
    // same name. Removing a file that does not exist is no error.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path.string() + suffix);
    VELA_SQLITE_HANDLE handle = nullptr;
    vela_SQLite_Initialize();
    // A negative result from either step gives the caller a null handle.
    if (vela_SQLite_Connect(path.c_str(), &handle) < 0 || vela_SQLite_CreateTab(handle) < 0)
        return nullptr;
    return handle;
}

void StoreBatched(benchmark::State& state)
{
    // Fetched before the loop, so that building the million rows is not timed.
    const std::vector<tagLogData>& rows = YearRows();
    for (auto _ : state) {
        // Creating the empty database is left out of the time, here as in StorePlainSqlite.
        state.PauseTiming();
        VELA_SQLITE_HANDLE handle = FreshDatabase(BenchFile("batched.db"));
        state.ResumeTiming();
        for (int at = 0; at < kYearRows; at += kBatchRows)
            if (vela_SQLite_AddLogDataBatch(handle, &rows[static_cast<std::size_t>(at)], kBatchRows) != kBatchRows)
                state.SkipWithError("a batch was refused");
        // Closing is untimed in both storing benchmarks, so work SQLite puts off until the last
        // connection closes counts for neither.
        state.PauseTiming();
        vela_SQLite_DisConnect(handle);
        state.ResumeTiming();
    }
    // The rate is the rows of all iterations over the measured time, which makes it comparable
    // with the same counter of the reference.
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(kYearRows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BindText(sqlite3_stmt* statement, int index, const char* field, std::size_t size)
{
    // A field that is full may have no terminator, so strnlen stops at its size. SQLITE_STATIC
    // spares a copy and requires the row to stay unchanged until the statement has run; the shared
    // rows are never modified.
    sqlite3_bind_text(statement, index, field, static_cast<int>(strnlen(field, size)), SQLITE_STATIC);
}

void StorePlainSqlite(benchmark::State& state)
{
    const std::vector<tagLogData>& rows = YearRows();
    for (auto _ : state) {
        state.PauseTiming();
        // The same schema, indexes and journal mode, made by the library and then left to SQLite.
        const std::filesystem::path path = BenchFile("plain.db");
        // Opened and closed at once, which leaves a file with the finished tables and indexes for
        // the plain connection.
        vela_SQLite_DisConnect(FreshDatabase(path));
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_stmt* insert = nullptr;
        // Prepared once per iteration, inside the timed part, and then used for each of the rows.
        sqlite3_prepare_v2(db,
                           "INSERT INTO operation_log (time, details, operation, result, category, type, object_id,"
                           " object_kind, user_name, language) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                           -1, &insert, nullptr);
        for (int at = 0; at < kYearRows; at += kBatchRows) {
            // One transaction for each 1,000 rows, as in the batched entry. IMMEDIATE takes the
            // write lock at the start and not at the first INSERT.
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            for (int i = at; i < at + kBatchRows; ++i) {
                const tagLogData& row = rows[static_cast<std::size_t>(i)];
                BindText(insert, 1, row.time, sizeof row.time);
                BindText(insert, 2, row.details, sizeof row.details);
                BindText(insert, 3, row.operation, sizeof row.operation);
                BindText(insert, 4, row.result, sizeof row.result);
                sqlite3_bind_int64(insert, 5, row.category);
                sqlite3_bind_int64(insert, 6, row.type);
                BindText(insert, 7, row.objectId, sizeof row.objectId);
                sqlite3_bind_int64(insert, 8, row.objectKind);
                BindText(insert, 9, row.user, sizeof row.user);
                sqlite3_bind_int64(insert, 10, row.language);
                sqlite3_step(insert);
                // A statement that has run must be reset before it can take new values and run
                // again.
                sqlite3_reset(insert);
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        // Finalized before the close below, because sqlite3_close refuses a connection that still
        // has statements.
        sqlite3_finalize(insert);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(kYearRows) * state.iterations(), benchmark::Counter::kIsRate);
}

// The year of rows, stored once for the query benchmarks.
const std::filesystem::path& YearDatabase()
{
    // The initializer of a function's static runs once, so the first caller pays for storing the
    // year and later ones only get the path. The file stays until main removes it.
    static const std::filesystem::path path = [] {
        const std::filesystem::path file = BenchFile("year.db");
        VELA_SQLITE_HANDLE handle = FreshDatabase(file);
        const std::vector<tagLogData>& rows = YearRows();
        for (int at = 0; at < kYearRows; at += kBatchRows)
            vela_SQLite_AddLogDataBatch(handle, &rows[static_cast<std::size_t>(at)], kBatchRows);
        vela_SQLite_DisConnect(handle);
        return file;
    }();
    return path;
}

// The filters a person sets in the window, from one user's day to everything of the year: the page
// must cost about the same whichever it is.
struct LogFilter {
    const char* name;
    const char* begin;
    const char* end;
    const char* user;      // empty: any
    const char* objectId;  // empty: any
    int objectKind;        // 0: any
};
// LogPage takes its filter from here by index, and the registration below derives its range from
// the size, so a new entry is measured without further change. The object filter pairs 1001 with
// kind 2, the kind BuildRows gives that object; another kind would match no row.
constexpr LogFilter kFilters[] = {
    {"day, one user", "2024-06-15 00:00:00", "2024-06-15 23:59:59", "admin", "", 0},
    {"year, one user", "2024-01-01 00:00:00", "2024-12-31 23:59:59", "admin", "", 0},
    {"year, one object", "2024-01-01 00:00:00", "2024-12-31 23:59:59", "", "1001", 2},
    {"year, one kind", "2024-01-01 00:00:00", "2024-12-31 23:59:59", "", "", 6},
    {"year, everything", "2024-01-01 00:00:00", "2024-12-31 23:59:59", "", "", 0},
};

// Builds the record the library takes as a filter. The cleared record leaves an empty user or
// object and a zero kind as "any", as LogFilter defines them.
tagLogData QueryOf(const LogFilter& filter)
{
    tagLogData query;
    std::memset(&query, 0, sizeof(query));
    std::snprintf(query.rangeBegin, sizeof query.rangeBegin, "%s", filter.begin);
    std::snprintf(query.rangeEnd, sizeof query.rangeEnd, "%s", filter.end);
    std::snprintf(query.user, sizeof query.user, "%s", filter.user);
    std::snprintf(query.objectId, sizeof query.objectId, "%s", filter.objectId);
    query.objectKind = filter.objectKind;
    query.language = 2;
    return query;
}

// The reference: SQLite itself, the same newest rows of the same filter selected with a statement
// prepared once and copied into the same records.
class PlainPage {
public:
    // The filter is kept by reference and must outlive the page; the entries of kFilters do.
    // Conditions are added only for the fields that are set, so SQLite plans each filter on its
    // own. The inner SELECT takes the newest rows and the outer one turns them round: with ids 1
    // to 10 in time order and a limit of 3, it finds 10, 9, 8 and returns 8, 9, 10.
    PlainPage(const LogFilter& filter, int rows) : filter_(filter), page_(static_cast<std::size_t>(rows))
    {
        sqlite3_open(YearDatabase().c_str(), &db_);
        std::string where = " WHERE time >= ?1 AND time <= ?2 AND language = 2";
        if (*filter.user)
            where += " AND user_name = ?3";
        if (*filter.objectId)
            where += " AND object_id = ?4";
        if (filter.objectKind)
            where += " AND object_kind = ?5";
        sqlite3_prepare_v2(db_,
                           ("SELECT time, details, operation, result, category, type, object_id, object_kind,"
                            " user_name, language FROM (SELECT * FROM operation_log" +
                            where + " ORDER BY time DESC, id DESC LIMIT ?6) ORDER BY time ASC, id ASC")
                               .c_str(),
                           -1, &select_, nullptr);
    }
    ~PlainPage()
    {
        // The statement goes first, since an open one would keep the connection from closing.
        sqlite3_finalize(select_);
        sqlite3_close(db_);
    }
    std::size_t Run()
    {
        sqlite3_bind_text(select_, 1, filter_.begin, -1, SQLITE_STATIC);
        sqlite3_bind_text(select_, 2, filter_.end, -1, SQLITE_STATIC);
        // Parameters 3 to 5 are bound even when the filter left their conditions out. Their
        // numbers lie below ?6, which is always in the statement, so SQLite accepts them.
        sqlite3_bind_text(select_, 3, filter_.user, -1, SQLITE_STATIC);
        sqlite3_bind_text(select_, 4, filter_.objectId, -1, SQLITE_STATIC);
        sqlite3_bind_int(select_, 5, filter_.objectKind);
        // The limit equals the page's size, so the rows found cannot outnumber the records.
        sqlite3_bind_int(select_, 6, static_cast<int>(page_.size()));
        std::size_t filled = 0;
        while (sqlite3_step(select_) == SQLITE_ROW && filled < page_.size()) {
            tagLogData& row = page_[filled++];
            // The zeros also terminate the texts, because copy writes no terminator of its own.
            std::memset(&row, 0, sizeof(row));
            const auto copy = [&](int column, char* field, std::size_t size) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, column));
                const std::size_t length = static_cast<std::size_t>(sqlite3_column_bytes(select_, column));
                // A text that does not fit is cut to leave the last byte zero: 40 bytes into a
                // field of 32 copy 31.
                std::memcpy(field, text, length < size ? length : size - 1);
            };
            copy(0, row.time, sizeof row.time);
            copy(1, row.details, sizeof row.details);
            copy(2, row.operation, sizeof row.operation);
            copy(3, row.result, sizeof row.result);
            row.category = sqlite3_column_int(select_, 4);
            row.type = sqlite3_column_int(select_, 5);
            copy(6, row.objectId, sizeof row.objectId);
            row.objectKind = sqlite3_column_int(select_, 7);
            copy(8, row.user, sizeof row.user);
            row.language = sqlite3_column_int(select_, 9);
        }
        // Makes the statement ready for the next run and ends its read of the database.
        sqlite3_reset(select_);
        // Keeps the compiler from dropping the copies, whose contents nothing else reads.
        benchmark::DoNotOptimize(page_.data());
        return filled;
    }

private:
    const LogFilter& filter_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    std::vector<tagLogData> page_;
};

// The window's query of a page (the smallest log number the settings allow) for each filter,
// against SQLite selecting the same rows; the counters give the page in milliseconds and the ratio.
void LogPage(benchmark::State& state)
{
    const LogFilter& filter = kFilters[state.range(0)];
    state.SetLabel(filter.name);
    VELA_SQLITE_HANDLE handle = nullptr;
    // Called for its effect: the first call stores the whole year, which has to happen before the
    // measured loop.
    YearDatabase();
    vela_SQLite_Connect(YearDatabase().c_str(), &handle);
    vela_SQLite_CreateTab(handle);  // the indexes of this version on a database stored before
    const tagLogData query = QueryOf(filter);
    // The reference gets the same filter and the same row limit as the library's query.
    PlainPage plain(filter, kLogCountMin);
    std::size_t rows = 0;
    CpuPerIteration cpu;
    for (auto _ : state)
        cpu.Run([&] { rows = FetchLogEntries(handle, query, kLogCountMin).size(); });
    // An unmeasured run first, so that the reference does not pay for a cold page cache in its
    // median.
    plain.Run();
    cpu.Report(state, MedianThreadCpuSeconds([&] { plain.Run(); }), "sqlite");
    state.counters["rows"] = static_cast<double>(rows);
    vela_SQLite_DisConnect(handle);
}

// The application as the list benchmark needs it: a database of today's rows, the largest log
// number, nothing else.
class BenchHost : public ILogHost {
public:
    std::wstring TranslateText(const wchar_t* key) override { return key; }
    int GetLanguageId() override { return 2; }
    std::wstring IDmsAlarmName(int) override { return L"iDmsAlarm"; }
    COrganizationCache* Organization() override { return nullptr; }
    int GridWindowIndex(LogVideoGrid, int) override { return kLogGridMissing; }
    void GetUserAndServer(std::wstring& server, std::wstring& user) override
    {
        server = L"10.0.0.5";
        user = L"admin";
    }
    std::wstring ProgramFolder() override { return std::filesystem::temp_directory_path().wstring() + L"/"; }
    bool IsLoggedIn() override { return false; }
    bool IsOrganizationReady() override { return false; }
    bool IsClosing() override { return false; }
    bool TakeRestart() override { return false; }
    bool IsLockCodeConfirmed() override { return false; }
    // The limit for the window's query, large enough for the rows QueriedWindow stores.
    int LogCount() override { return kLogCountMax; }
    VELA_SQLITE_HANDLE Database() override { return database; }
    void ForgetDatabase() override { database = nullptr; }
    void ClearDatabaseNotice() override {}
    bool DatabaseNoticeArrived() override { return true; }
    std::vector<std::string> TakeLogTexts(std::size_t) override { return {}; }
    void StartOwnProgram() override {}
    CImageList* DeviceIcons() override { return nullptr; }
    void HidePopupWindows() override {}

    // Set by QueriedWindow before the dialog is created; null until then and after ForgetDatabase.
    VELA_SQLITE_HANDLE database = nullptr;
};

// The log window after a query that fetched 50,000 of today's rows.
struct QueriedWindow {
    QueriedWindow()
    {
        host.database = FreshDatabase(BenchFile("list.db"));
        SYSTEMTIME now{};
        GetLocalTime(&now);
        std::tm today{};
        today.tm_year = now.wYear - 1900;
        today.tm_mon = now.wMonth - 1;
        today.tm_mday = now.wDay;
        // The local date is converted as if it were UTC, and FormatUtc turns it back the same way,
        // so the stamps show the local day. The last row lies 49,999 * 86,399 / 50,000 = 86,397
        // seconds after midnight, at 23:59:57, still today.
        std::vector<tagLogData> rows = BuildRows(kListRows, PlatformMkGmTime(&today), 86399);
        // The user BenchHost reports as logged in, so a query limited to that user still finds all
        // the rows.
        for (tagLogData& row : rows)
            std::snprintf(row.user, sizeof row.user, "admin");
        vela_SQLite_AddLogDataBatch(host.database, rows.data(), kListRows);
        dialog.Create(nullptr);
        dialog.ShowLogWindow(RECT{0, 0, 1024, 768});
        // Presses the query button as a click would. SendMessage returns only after the handler
        // has run.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LOG_QUERY, BN_CLICKED),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(IDC_LOG_QUERY)->GetSafeHwnd()));
    }
    ~QueriedWindow()
    {
        // The window goes before the database it may still use.
        dialog.DestroyWindow();
        vela_SQLite_DisConnect(host.database);
    }
    // Declared before the dialog, which is built with a reference to it; members are destroyed in
    // reverse order, so the host also outlives the dialog.
    BenchHost host;
    CLogDlg dialog{host};
};

void ShowLogEntries(benchmark::State& state)
{
    QueriedWindow window;
    // With fewer rows the time could not be compared with the reference, which numbers its rows
    // from kListRows.
    if (window.dialog.QueryResults().size() != static_cast<std::size_t>(kListRows))
        state.SkipWithError("the query did not fetch every row");
    for (auto _ : state)
        window.dialog.ShowLogEntries(0);
    // Counted by the list itself, so the report shows how many rows really arrived.
    state.counters["rows"] = static_cast<double>(
        SendMessageW(window.dialog.GetDlgItem(IDC_LOG_LIST)->GetSafeHwnd(), LVM_GETITEMCOUNT, 0, 0));
}

void AppendToListViewDirectly(benchmark::State& state)
{
    QueriedWindow window;
    // The same fetched entries ShowLogEntries displays, copied before the timing starts.
    const std::vector<tagLogEntry> entries = window.dialog.QueryResults();
    // A bare list view in report mode, a child of the log window, without anything the dialog adds
    // to its own list.
    HWND list = CreateWindowExW(0, WC_LISTVIEW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 600, 400,
                                window.dialog.GetSafeHwnd(), nullptr, nullptr, nullptr);
    const int widths[] = {40, 140, 150, 70, 1500};
    for (int column = 0; column < 5; ++column) {
        LVCOLUMNW info{};
        info.mask = LVCF_WIDTH | LVCF_TEXT;
        info.cx = widths[column];
        info.pszText = const_cast<LPWSTR>(L"column");
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info));
    }
    auto setText = [&](int row, int column, const std::wstring& text) {
        // LVM_SETITEMTEXT takes the row from wParam and the column from iSubItem; no mask is
        // needed.
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = const_cast<LPWSTR>(text.c_str());
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    };
    for (auto _ : state) {
        // Drawing is off during the refill, or the list would update itself for each row.
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        int row = 0;
        // From the last entry to the first: the last one goes to row 0 with number 50,000, the
        // first to row 49,999 with number 1.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it, ++row) {
            const std::wstring number = std::to_wstring(kListRows - row);
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = row;
            item.pszText = const_cast<LPWSTR>(number.c_str());
            // The insert fills only column 0; the other four texts need the item to exist first.
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            setText(row, 1, it->time);
            setText(row, 2, it->operation);
            setText(row, 3, it->result);
            setText(row, 4, it->details);
        }
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    }
    DestroyWindow(list);
}

}  // namespace

// One iteration already stores the whole million rows, so the spread comes from three repetitions
// instead.
BENCHMARK(StorePlainSqlite)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(StoreBatched)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
// One run for each filter, with arguments 0 to 4 as indexes into kFilters.
BENCHMARK(LogPage)->DenseRange(0, static_cast<int>(std::size(kFilters)) - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendToListViewDirectly)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(ShowLogEntries)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

int main(int argc, char** argv)
{
    // The window benchmarks need no display.
    setenv("VELA_UI_BACKEND", "headless", 0);
    // Takes the library's own options out of the arguments, such as a filter that runs only some
    // of the benchmarks.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The names passed to BenchFile above, each with its journal files; a new database has to be
    // added here. Those a filtered run never made are passed over without an error.
    for (const char* name : {"batched.db", "plain.db", "year.db", "list.db"})
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(BenchFile(name).string() + suffix);
    return 0;
}
