/*
 * Turns a query row into SQL with numbered placeholders, skipping empty texts and zero numbers.
 * LogFilterFieldsOf decides which fields count, and BuildLogQuerySql adds a condition for each.
 * BindLogFilter binds by the same flags, so both must keep the same field order.
 */
#include "LogQuerySql.h"

#include <cstring>

namespace {

bool Filled(const char* field, std::size_t size) { return strnlen(field, size) > 0; }

}  // namespace

LogFilterFields LogFilterFieldsOf(const tagLogData& query)
{
    LogFilterFields fields;
    fields.begin = Filled(query.rangeBegin, sizeof(query.rangeBegin));
    fields.end = Filled(query.rangeEnd, sizeof(query.rangeEnd));
    fields.user = Filled(query.user, sizeof(query.user));
    fields.objectId = Filled(query.objectId, sizeof(query.objectId));
    fields.objectKind = query.objectKind != 0;
    fields.language = query.language != 0;
    return fields;
}

std::string BuildLogQuerySql(const tagLogData& query, LogQueryShape shape)
{
    const LogFilterFields fields = LogFilterFieldsOf(query);
    std::string where;
    int index = 0;
    // Numbers only the conditions used: user and language alone give " WHERE user_name = ?1 AND
    // language = ?2", and the row limit becomes ?3.
    auto add = [&](bool used, const char* condition) {
        if (!used)
            return;
        where += where.empty() ? " WHERE " : " AND ";
        where += condition;
        where += std::to_string(++index);
    };
    add(fields.begin, "time >= ?");
    add(fields.end, "time <= ?");
    add(fields.user, "user_name = ?");
    add(fields.objectId, "object_id = ?");
    add(fields.objectKind, "object_kind = ?");
    add(fields.language, "language = ?");

    if (shape == LogQueryShape::Count)
        return "SELECT COUNT(*) FROM operation_log" + where;
    // The inner query must sort descending for LIMIT to keep the newest rows; id settles equal
    // times.
    return "SELECT time, details, operation, result, category, type, object_id, object_kind, user_name, language"
           " FROM (SELECT * FROM operation_log" +
           where + " ORDER BY time DESC, id DESC LIMIT ?" + std::to_string(index + 1) + ") ORDER BY time ASC, id ASC";
}
