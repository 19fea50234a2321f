#include "ovssqlite/OVSSQLite.h"

#include "LogQuerySql.h"
#include "win/Files.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

struct VelaSQLiteConnection {
    sqlite3* db = nullptr;
    std::mutex callbackLock;  // guards callback and user
    VelaSQLiteMsgCallback callback = nullptr;
    void* user = nullptr;
    // Statements kept prepared for the connection's life, keyed by their SQL: the log insert and
    // the few shapes of log query the filters give. The connection is used from one thread.
    std::map<std::string, sqlite3_stmt*> cached;
    // Set when a write found the database held by another program for the whole wait; until a
    // write gets through again, writes wait only briefly, so that a caller retrying them is not
    // held for the whole wait each time.
    bool heldElsewhere = false;
    // Set while the caller's writes are ones it tries again when they fail (the log's drain): they
    // wait only briefly, and their failing does not shorten the wait of anyone else's writes.
    bool retried = false;
};

namespace {

constexpr int kSchemaVersion = 2;
constexpr int kFailed = -1;
constexpr int kBusyWaitMs = 5000;
constexpr int kBusyRetryWaitMs = 50;

// One prepared statement, finalised on every path; or one of the connection's cached statements,
// reset and cleared of its bindings on every path instead.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
            statement_ = nullptr;
    }
    Statement(VelaSQLiteConnection& connection, const std::string& sql) : cached_(true)
    {
        auto found = connection.cached.find(sql);
        if (found != connection.cached.end()) {
            statement_ = found->second;
            return;
        }
        if (sqlite3_prepare_v3(connection.db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) !=
            SQLITE_OK) {
            sqlite3_finalize(statement_);
            statement_ = nullptr;
            return;
        }
        connection.cached.emplace(sql, statement_);
    }
    ~Statement()
    {
        if (!cached_) {
            sqlite3_finalize(statement_);
        } else if (statement_ != nullptr) {
            sqlite3_reset(statement_);
            sqlite3_clear_bindings(statement_);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return statement_ != nullptr; }
    sqlite3_stmt* Get() const { return statement_; }

    // Texts of fixed fields: up to the NUL or the field's end, whichever comes first. The field
    // outlives the step that reads it, so SQLite need not copy it.
    void BindText(int index, const char* field, std::size_t size)
    {
        sqlite3_bind_text(statement_, index, field, static_cast<int>(strnlen(field, size)), SQLITE_STATIC);
    }
    // Resets a cached statement for its next row of a batch.
    void Reset() { sqlite3_reset(statement_); }
    void BindInt(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    void BindBlob(int index, const void* data, int size)
    {
        sqlite3_bind_blob(statement_, index, data, size, SQLITE_TRANSIENT);
    }
    int Step() { return sqlite3_step(statement_); }

    // Copies a text column into a fixed field, cut so that the NUL always fits.
    void ColumnText(int index, char* field, std::size_t size)
    {
        std::memset(field, 0, size);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
        if (text == nullptr)
            return;
        const std::size_t length = static_cast<std::size_t>(sqlite3_column_bytes(statement_, index));
        std::memcpy(field, text, length < size ? length : size - 1);
    }
    std::int32_t ColumnInt(int index) { return sqlite3_column_int(statement_, index); }

private:
    sqlite3_stmt* statement_ = nullptr;
    bool cached_ = false;
};

bool Execute(sqlite3* db, const char* sql)
{
    Statement statement(db, sql);
    if (!statement.Ok())
        return false;
    const int result = statement.Step();
    return result == SQLITE_DONE || result == SQLITE_ROW;
}

// A transaction that rolls back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db), open_(Execute(db, "BEGIN IMMEDIATE")) {}
    ~Transaction()
    {
        if (open_)
            Execute(db_, "ROLLBACK");
    }
    bool Open() const { return open_; }
    bool Commit()
    {
        if (!open_)
            return false;
        open_ = false;
        return Execute(db_, "COMMIT");
    }

private:
    sqlite3* db_;
    bool open_;
};

bool Usable(VELA_SQLITE_HANDLE handle)
{
    return handle != nullptr && handle->db != nullptr;
}

void SetBusyWait(VelaSQLiteConnection& connection)
{
    sqlite3_busy_timeout(connection.db,
                         connection.heldElsewhere || connection.retried ? kBusyRetryWaitMs : kBusyWaitMs);
}

// The outcome of a write: a database another program holds shortens the next writes' wait, one
// that takes a write again gets the whole wait back.
int Written(VelaSQLiteConnection& connection, int result)
{
    if (result >= 0) {
        if (connection.heldElsewhere) {
            connection.heldElsewhere = false;
            SetBusyWait(connection);
        }
    } else if ((sqlite3_extended_errcode(connection.db) & 0xff) == SQLITE_BUSY && !connection.heldElsewhere &&
               !connection.retried) {
        connection.heldElsewhere = true;
        SetBusyWait(connection);
    }
    return result;
}

int SchemaVersion(sqlite3* db)
{
    Statement statement(db, "PRAGMA user_version");
    if (!statement.Ok() || statement.Step() != SQLITE_ROW)
        return -1;
    return statement.ColumnInt(0);
}

// The schema's tables and indexes by name, so that a start can see whether the store has them
// all before it asks for the write lock.
struct SchemaObject {
    const char* name;
    const char* sql;
};

constexpr SchemaObject kCreateTables[] = {
    {"local_config", "CREATE TABLE IF NOT EXISTS local_config ("
                     " id INTEGER PRIMARY KEY CHECK (id = 1),"
                     " record BLOB NOT NULL)"},
    {"last_login", "CREATE TABLE IF NOT EXISTS last_login ("
                   " id INTEGER PRIMARY KEY CHECK (id = 1),"
                   " remember_password INTEGER NOT NULL,"
                   " auto_login INTEGER NOT NULL,"
                   " user_name TEXT NOT NULL,"
                   " password TEXT NOT NULL)"},
    {"operation_log", "CREATE TABLE IF NOT EXISTS operation_log ("
                      " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                      " time TEXT NOT NULL,"
                      " details TEXT NOT NULL,"
                      " operation TEXT NOT NULL,"
                      " result TEXT NOT NULL,"
                      " category INTEGER NOT NULL,"
                      " type INTEGER NOT NULL,"
                      " object_id TEXT NOT NULL,"
                      " object_kind INTEGER NOT NULL,"
                      " user_name TEXT NOT NULL,"
                      " language INTEGER NOT NULL)"},
    // Version 2: the log window asks by time, and mostly by one user's time.
    {"operation_log_time", "CREATE INDEX IF NOT EXISTS operation_log_time ON operation_log (time)"},
    {"operation_log_user_time",
     "CREATE INDEX IF NOT EXISTS operation_log_user_time ON operation_log (user_name, time)"},
    // The other columns a filter names, each with the time, so that the newest matching rows are read
    // from the end of an index. Indexes only: the version stays, so older programs still open the file.
    {"operation_log_object_time",
     "CREATE INDEX IF NOT EXISTS operation_log_object_time ON operation_log (object_id, time)"},
    {"operation_log_kind_time",
     "CREATE INDEX IF NOT EXISTS operation_log_kind_time ON operation_log (object_kind, time)"},
};

constexpr const char* kInsertLog =
    "INSERT INTO operation_log (time, details, operation, result, category, type, object_id,"
    " object_kind, user_name, language) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)";

// Binds the parameters the filter's statement names, in the order BuildLogQuerySql numbered them.
void BindLogFilter(Statement& statement, const tagLogData& query)
{
    const LogFilterFields fields = LogFilterFieldsOf(query);
    int index = 1;
    if (fields.begin)
        statement.BindText(index++, query.rangeBegin, sizeof(query.rangeBegin));
    if (fields.end)
        statement.BindText(index++, query.rangeEnd, sizeof(query.rangeEnd));
    if (fields.user)
        statement.BindText(index++, query.user, sizeof(query.user));
    if (fields.objectId)
        statement.BindText(index++, query.objectId, sizeof(query.objectId));
    if (fields.objectKind)
        statement.BindInt(index++, query.objectKind);
    if (fields.language)
        statement.BindInt(index++, query.language);
}

bool InsertLogRow(Statement& statement, const tagLogData& row)
{
    statement.BindText(1, row.time, sizeof(row.time));
    statement.BindText(2, row.details, sizeof(row.details));
    statement.BindText(3, row.operation, sizeof(row.operation));
    statement.BindText(4, row.result, sizeof(row.result));
    statement.BindInt(5, row.category);
    statement.BindInt(6, row.type);
    statement.BindText(7, row.objectId, sizeof(row.objectId));
    statement.BindInt(8, row.objectKind);
    statement.BindText(9, row.user, sizeof(row.user));
    statement.BindInt(10, row.language);
    const bool done = statement.Step() == SQLITE_DONE;
    statement.Reset();
    return done;
}

// The tables of the current schema, inside the caller's transaction. An older database keeps its
// rows: the tables are the same, only indexes were added.
bool CreateTables(sqlite3* db, int version)
{
    for (const SchemaObject& object : kCreateTables)
        if (!Execute(db, object.sql))
            return false;
    return version >= kSchemaVersion || Execute(db, "PRAGMA user_version = 2");
}

// Whether the store is at the current version with every table and index of the schema: read
// without the write lock, which another program may be holding.
bool SchemaComplete(sqlite3* db, int version)
{
    if (version != kSchemaVersion)
        return false;
    Statement present(db, "SELECT count(*) FROM sqlite_master WHERE name = ?1");
    if (!present.Ok())
        return false;
    for (const SchemaObject& object : kCreateTables) {
        sqlite3_bind_text(present.Get(), 1, object.name, -1, SQLITE_STATIC);
        const bool found = present.Step() == SQLITE_ROW && present.ColumnInt(0) == 1;
        present.Reset();
        if (!found)
            return false;
    }
    return true;
}

// Waits until what was written to the file is on the disk.
bool Flush(const std::string& path)
{
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    const bool flushed = ::fsync(file) == 0;
    ::close(file);
    return flushed;
}

// A new store is made whole under a name of its own and then takes the place of the empty file:
// made in place, SQLite waits for the disk seven times (the empty file turned into a write-ahead
// log through a rollback journal, then the tables' commit), the longest wait of a first start;
// made aside it is written without waiting, flushed once and renamed. A crash meanwhile leaves the
// empty file under the store's name, made at the next start, and at most a partial file under the
// other name, which that start replaces. The rename itself reaches the disk with the
// folder's next flush, which the store's first write-ahead log makes; lost before, it leaves the
// empty file too.
bool MakeNewStore(const std::string& native)
{
    const std::size_t slash = native.find_last_of('/');
    const std::string folder = native.substr(0, slash + 1);
    const std::string staged = folder + "." + native.substr(slash + 1) + ".new";
    auto removeStaged = [&staged] {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            ::unlink((staged + suffix).c_str());
    };
    removeStaged();
    const int created = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (created < 0)
        return false;
    ::close(created);
    sqlite3* db = nullptr;
    bool made = sqlite3_open_v2(staged.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                Execute(db, "PRAGMA synchronous = OFF") && Execute(db, "PRAGMA journal_mode = WAL");
    if (made) {
        Transaction transaction(db);
        made = transaction.Open() && CreateTables(db, 0) && transaction.Commit();
    }
    // Closing the only connection moves the log into the file and removes it.
    made = sqlite3_close(db) == SQLITE_OK && made;
    made = made && Flush(staged) && ::rename(staged.c_str(), native.c_str()) == 0;
    if (!made)
        removeStaged();
    return made;
}

// No file under the name, or the empty one a maker left or is filling aside.
bool NotYetMade(const std::string& native)
{
    struct stat named;
    return ::stat(native.c_str(), &named) != 0 || named.st_size == 0;
}

// Copies of the program started together on a new folder all find the store missing or empty: one
// makes it while the others wait on its lock of the empty file, then open whatever holds the name.
// A copy that opened the empty file meanwhile would keep it after the rename, its writes lost
// and its log files shared with the real store. The wait lasts only as long as the making: the
// lock goes with the maker's descriptor, even when it dies.
void MakeStoreOnce(const std::string& native)
{
    if (!NotYetMade(native))
        return;
    // The store holds logins: a new file is the owner's alone, and SQLite gives its journal files
    // the database file's permissions.
    const int file = ::open(native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0)
        return;
    while (::flock(file, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat held;
    struct stat named;
    // Still the empty file under the name: nobody made the store while this copy waited.
    if (::fstat(file, &held) == 0 && held.st_size == 0 && ::stat(native.c_str(), &named) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
        // When that fails the empty file is made a store by the connection, in place.
        MakeNewStore(native);
    }
    ::close(file);
}

} // namespace

int vela_SQLite_Initialize()
{
    return sqlite3_initialize() == SQLITE_OK ? 0 : kFailed;
}

int vela_SQLite_UnInitialize()
{
    return sqlite3_shutdown() == SQLITE_OK ? 0 : kFailed;
}

int vela_SQLite_IsNew(const char* path)
{
    if (path == nullptr || *path == '\0')
        return 0;
    const std::string native = NativePath(path);
    return !native.empty() && NotYetMade(native) ? 1 : 0;
}

int vela_SQLite_Connect(const char* path, VELA_SQLITE_HANDLE* handle)
{
    if (handle == nullptr)
        return kFailed;
    *handle = nullptr;
    if (path == nullptr || *path == '\0')
        return kFailed;
    const std::string native = NativePath(path);
    if (native.empty() || native.front() != '/')
        return kFailed;

    MakeStoreOnce(native);

    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(native.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return kFailed;
    }
    sqlite3_busy_timeout(db, kBusyWaitMs);
    Statement wal(db, "PRAGMA journal_mode = WAL");
    if (!wal.Ok() || wal.Step() != SQLITE_ROW) {
        sqlite3_close(db);
        return kFailed;
    }
    auto* connection = new VelaSQLiteConnection;
    connection->db = db;
    *handle = connection;
    return 0;
}

namespace {

// VACUUM INTO reads through the connection, so the pages still in the write-ahead log are in the
// copy; it writes a file of its own, which is made owner-only (the log holds every operation) and
// takes the target's name only once complete.
int SnapshotInto(sqlite3* db, const char* path)
{
    if (path == nullptr || *path == '\0')
        return kFailed;
    const std::string native = NativePath(path);
    const std::size_t slash = native.find_last_of('/');
    if (slash == std::string::npos)
        return kFailed;
    const std::string staged = native.substr(0, slash + 1) + "." + native.substr(slash + 1) + ".snapshot";
    ::unlink(staged.c_str());
    Statement vacuum(db, "VACUUM INTO ?");
    if (!vacuum.Ok() || sqlite3_bind_text(vacuum.Get(), 1, staged.c_str(), -1, SQLITE_TRANSIENT) != SQLITE_OK ||
        vacuum.Step() != SQLITE_DONE) {
        ::unlink(staged.c_str());
        return kFailed;
    }
    const int fd = ::open(staged.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fchmod(fd, 0600) == 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced || ::rename(staged.c_str(), native.c_str()) != 0) {
        ::unlink(staged.c_str());
        return kFailed;
    }
    return 0;
}

}  // namespace

int vela_SQLite_SnapshotTo(VELA_SQLITE_HANDLE handle, const char* path)
{
    if (!Usable(handle))
        return kFailed;
    return SnapshotInto(handle->db, path);
}

int vela_SQLite_SnapshotFile(const char* from, const char* to)
{
    if (from == nullptr || *from == '\0')
        return kFailed;
    const std::string native = NativePath(from);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(native.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return kFailed;
    }
    sqlite3_busy_timeout(db, kBusyWaitMs);
    const int result = SnapshotInto(db, to);
    sqlite3_close(db);
    return result;
}

int vela_SQLite_CheckFile(const char* path)
{
    if (path == nullptr || *path == '\0')
        return kFailed;
    const std::string native = NativePath(path);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(native.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return kFailed;
    }
    bool ok = false;
    {
        Statement check(db, "PRAGMA integrity_check");
        ok = check.Ok() && check.Step() == SQLITE_ROW &&
             std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(check.Get(), 0)), "ok") == 0;
        // A file that is no database at all fails above; one of another program has none of ours.
        Statement tables(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'operation_log'");
        ok = ok && tables.Ok() && tables.Step() == SQLITE_ROW && sqlite3_column_int(tables.Get(), 0) == 1;
    }
    sqlite3_close(db);
    return ok ? 0 : kFailed;
}

int vela_SQLite_CreateTab(VELA_SQLITE_HANDLE handle)
{
    if (!Usable(handle))
        return kFailed;
    const int version = SchemaVersion(handle->db);
    // A database written by a newer program is left alone rather than misread.
    if (version < 0 || version > kSchemaVersion)
        return kFailed;
    // Every start checks the store; only one that lacks something waits for the write lock.
    if (SchemaComplete(handle->db, version))
        return 0;
    Transaction transaction(handle->db);
    if (!transaction.Open())
        return Written(*handle, kFailed);
    if (!CreateTables(handle->db, version))
        return kFailed;
    return Written(*handle, transaction.Commit() ? 0 : kFailed);
}

int vela_SQLite_SetMsgCallback(VELA_SQLITE_HANDLE handle, VelaSQLiteMsgCallback callback, void* user)
{
    if (handle == nullptr)
        return kFailed;
    std::lock_guard lock(handle->callbackLock);
    handle->callback = callback;
    handle->user = user;
    return 0;
}

int vela_SQLite_DisConnect(VELA_SQLITE_HANDLE handle)
{
    if (handle == nullptr)
        return kFailed;
    for (auto& [sql, statement] : handle->cached)
        sqlite3_finalize(statement);
    handle->cached.clear();
    const int closed = sqlite3_close_v2(handle->db) == SQLITE_OK ? 0 : kFailed;
    handle->db = nullptr;
    VelaSQLiteMsgCallback callback;
    void* user;
    {
        std::lock_guard lock(handle->callbackLock);
        callback = handle->callback;
        user = handle->user;
    }
    if (callback != nullptr)
        callback(handle, -1, 0, 0, user);
    delete handle;
    return closed;
}

int vela_SQLite_SelectLocalConfigData(VELA_SQLITE_HANDLE handle, tagLocalConfig* record)
{
    if (!Usable(handle) || record == nullptr)
        return kFailed;
    Statement statement(handle->db, "SELECT record FROM local_config WHERE id = 1");
    if (!statement.Ok())
        return kFailed;
    const int step = statement.Step();
    if (step == SQLITE_DONE)
        return 0;
    if (step != SQLITE_ROW)
        return kFailed;
    // A stored blob of another size is not a record of this layout.
    if (sqlite3_column_bytes(statement.Get(), 0) != static_cast<int>(sizeof(tagLocalConfig)))
        return kFailed;
    std::memcpy(record, sqlite3_column_blob(statement.Get(), 0), sizeof(tagLocalConfig));
    return 1;
}

int vela_SQLite_AddLocalConfigData(VELA_SQLITE_HANDLE handle, const tagLocalConfig* record)
{
    if (!Usable(handle) || record == nullptr)
        return kFailed;
    Statement statement(handle->db, "INSERT OR REPLACE INTO local_config (id, record) VALUES (1, ?1)");
    if (!statement.Ok())
        return kFailed;
    statement.BindBlob(1, record, static_cast<int>(sizeof(tagLocalConfig)));
    return Written(*handle, statement.Step() == SQLITE_DONE ? 0 : kFailed);
}

int vela_SQLite_SelectLoginData(VELA_SQLITE_HANDLE handle, tagLoginData* record)
{
    if (!Usable(handle) || record == nullptr)
        return kFailed;
    Statement statement(handle->db,
                        "SELECT remember_password, auto_login, user_name, password FROM last_login WHERE id = 1");
    if (!statement.Ok())
        return kFailed;
    const int step = statement.Step();
    if (step == SQLITE_DONE)
        return 0;
    if (step != SQLITE_ROW)
        return kFailed;
    record->rememberPassword = statement.ColumnInt(0);
    record->autoLogin = statement.ColumnInt(1);
    statement.ColumnText(2, record->userName, sizeof(record->userName));
    statement.ColumnText(3, record->password, sizeof(record->password));
    return 1;
}

int vela_SQLite_SetRetriedWrites(VELA_SQLITE_HANDLE handle, int retried)
{
    if (!Usable(handle))
        return kFailed;
    handle->retried = retried != 0;
    SetBusyWait(*handle);
    return 0;
}

int vela_SQLite_AddLoginData(VELA_SQLITE_HANDLE handle, const tagLoginData* record)
{
    if (!Usable(handle) || record == nullptr)
        return kFailed;
    Statement statement(handle->db,
                        "INSERT OR REPLACE INTO last_login (id, remember_password, auto_login, user_name, password)"
                        " VALUES (1, ?1, ?2, ?3, ?4)");
    if (!statement.Ok())
        return kFailed;
    statement.BindInt(1, record->rememberPassword);
    statement.BindInt(2, record->autoLogin);
    statement.BindText(3, record->userName, sizeof(record->userName));
    statement.BindText(4, record->password, sizeof(record->password));
    return Written(*handle, statement.Step() == SQLITE_DONE ? 0 : kFailed);
}

int vela_SQLite_AddLogData(VELA_SQLITE_HANDLE handle, const tagLogData* row)
{
    if (!Usable(handle) || row == nullptr)
        return kFailed;
    Statement statement(*handle, kInsertLog);
    if (!statement.Ok())
        return kFailed;
    return Written(*handle, InsertLogRow(statement, *row) ? 0 : kFailed);
}

int vela_SQLite_AddLogDataBatch(VELA_SQLITE_HANDLE handle, const tagLogData* rows, int count)
{
    if (!Usable(handle) || count < 0 || (rows == nullptr && count > 0))
        return kFailed;
    if (count == 0)
        return 0;
    Transaction transaction(handle->db);
    if (!transaction.Open())
        return Written(*handle, kFailed);
    Statement statement(*handle, kInsertLog);
    if (!statement.Ok())
        return kFailed;
    for (int i = 0; i < count; ++i)
        if (!InsertLogRow(statement, rows[i]))
            return Written(*handle, kFailed);
    return Written(*handle, transaction.Commit() ? count : kFailed);
}

int vela_SQLite_SelectLogData(VELA_SQLITE_HANDLE handle, const tagLogData* query, int maxRows, tagLogData* rows)
{
    if (!Usable(handle) || query == nullptr || maxRows < 0)
        return kFailed;
    if (maxRows == 0 || rows == nullptr) {
        Statement statement(*handle, BuildLogQuerySql(*query, LogQueryShape::Count));
        if (!statement.Ok())
            return kFailed;
        BindLogFilter(statement, *query);
        if (statement.Step() != SQLITE_ROW)
            return kFailed;
        return statement.ColumnInt(0);
    }

    Statement statement(*handle, BuildLogQuerySql(*query, LogQueryShape::NewestRows));
    if (!statement.Ok())
        return kFailed;
    BindLogFilter(statement, *query);
    statement.BindInt(sqlite3_bind_parameter_count(statement.Get()), maxRows);
    int filled = 0;
    for (int step = statement.Step(); step != SQLITE_DONE; step = statement.Step()) {
        if (step != SQLITE_ROW || filled >= maxRows)
            return kFailed;
        tagLogData& row = rows[filled];
        std::memset(&row, 0, sizeof(row));
        statement.ColumnText(0, row.time, sizeof(row.time));
        statement.ColumnText(1, row.details, sizeof(row.details));
        statement.ColumnText(2, row.operation, sizeof(row.operation));
        statement.ColumnText(3, row.result, sizeof(row.result));
        row.category = statement.ColumnInt(4);
        row.type = statement.ColumnInt(5);
        statement.ColumnText(6, row.objectId, sizeof(row.objectId));
        row.objectKind = statement.ColumnInt(7);
        statement.ColumnText(8, row.user, sizeof(row.user));
        row.language = statement.ColumnInt(9);
        ++filled;
    }
    return filled;
}

int vela_SQLite_DelLogRangeData(VELA_SQLITE_HANDLE handle, const tagLogData* range)
{
    if (!Usable(handle) || range == nullptr)
        return kFailed;
    Statement statement(handle->db, "DELETE FROM operation_log WHERE time >= ?1 AND time <= ?2");
    if (!statement.Ok())
        return kFailed;
    statement.BindText(1, range->rangeBegin, sizeof(range->rangeBegin));
    statement.BindText(2, range->rangeEnd, sizeof(range->rangeEnd));
    if (statement.Step() != SQLITE_DONE)
        return Written(*handle, kFailed);
    return Written(*handle, sqlite3_changes(handle->db));
}
