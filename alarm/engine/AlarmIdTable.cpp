/*
 * Keeps track of which ids are taken for alarm sources, relations and linked cameras, with one
 * flag per id. Allocation marks the lowest free id, while a rebuild collects the ids from existing
 * records and swaps in a new flag table. No function here releases a single id; it becomes free
 * when a rebuild no longer finds it or all tables are cleared.
 */
#include "alarm/engine/AlarmIdTable.h"

#include <mutex>

namespace {

// Each vector has one element more than its last id, so an id is its own index and element 0 goes
// unused.
struct IdTables {
    std::mutex lock;
    // All three guarded by lock; index = id, 1 = used.
    std::vector<std::uint8_t> param = std::vector<std::uint8_t>(ALARM_PARAM_ID_LAST + 1);
    std::vector<std::uint8_t> relate = std::vector<std::uint8_t>(RELATE_ALARM_ID_LAST + 1);
    std::vector<std::uint8_t> relateChannel = std::vector<std::uint8_t>(RELATE_CHANNEL_ID_LAST + 1);

    std::vector<std::uint8_t>& Of(AlarmIdTable table)
    {
        switch (table) {
        case AlarmIdTable::Param: return param;
        case AlarmIdTable::Relate: return relate;
        case AlarmIdTable::RelateChannel: break;
        }
        return relateChannel;
    }
};

IdTables& Tables()
{
    static IdTables tables;
    return tables;
}

int Alloc(AlarmIdTable table)
{
    IdTables& tables = Tables();
    std::lock_guard guard(tables.lock);
    std::vector<std::uint8_t>& flags = tables.Of(table);
    // Starts at 1 because 0 is not a valid id. With 1, 2 and 4 taken, the result is 3.
    for (std::size_t id = 1; id < flags.size(); ++id) {
        if (flags[id] == 0) {
            flags[id] = 1;
            return static_cast<int>(id);
        }
    }
    return -1;
}

}  // namespace

int AllocAlarmParamId()
{
    return Alloc(AlarmIdTable::Param);
}

int AllocRelateAlarmId()
{
    return Alloc(AlarmIdTable::Relate);
}

int AllocRelateChannelId()
{
    return Alloc(AlarmIdTable::RelateChannel);
}

int AlarmIdTableLast(AlarmIdTable table)
{
    switch (table) {
    case AlarmIdTable::Param: return ALARM_PARAM_ID_LAST;
    case AlarmIdTable::Relate: return RELATE_ALARM_ID_LAST;
    case AlarmIdTable::RelateChannel: break;
    }
    return RELATE_CHANNEL_ID_LAST;
}

bool IsAlarmIdInRange(AlarmIdTable table, int id)
{
    return id >= 1 && id <= AlarmIdTableLast(table);
}

void ClearAlarmIdTables()
{
    IdTables& tables = Tables();
    std::lock_guard guard(tables.lock);
    for (AlarmIdTable table : {AlarmIdTable::Param, AlarmIdTable::Relate, AlarmIdTable::RelateChannel}) {
        std::vector<std::uint8_t>& flags = tables.Of(table);
        std::fill(flags.begin(), flags.end(), 0);
    }
}

void ReplaceAlarmIds(AlarmIdTable table, const std::vector<int>& ids)
{
    std::vector<std::uint8_t> fresh(static_cast<std::size_t>(AlarmIdTableLast(table)) + 1);
    for (int id : ids) {
        if (IsAlarmIdInRange(table, id))
            fresh[static_cast<std::size_t>(id)] = 1;
    }
    IdTables& tables = Tables();
    // The new flags were built without the lock, which is held just for the swap.
    std::lock_guard guard(tables.lock);
    tables.Of(table).swap(fresh);
}

bool IsAlarmIdUsed(AlarmIdTable table, int id)
{
    // This test must precede the indexing: for sources, 0, -1 and 10000 would all miss the valid
    // range of 1 to 9999.
    if (!IsAlarmIdInRange(table, id))
        return false;
    IdTables& tables = Tables();
    std::lock_guard guard(tables.lock);
    return tables.Of(table)[static_cast<std::size_t>(id)] != 0;
}

void RebuildAlarmParamIds(const AlarmTaskMap& tasks)
{
    std::vector<int> ids;
    for (const auto& [key, task] : tasks) {
        for (const tagAlarmParam& source : task.channels)
            ids.push_back(source.id);
    }
    ReplaceAlarmIds(AlarmIdTable::Param, ids);
}

// Camera ids may repeat between relations and then share a flag: relations with cameras 1 to 2 and
// 1 to 5 leave 1 to 5 marked.
void RebuildRelateIds(const AlarmRelateList& relates)
{
    std::vector<int> relateIds;
    std::vector<int> cameraIds;
    for (const tagAlarmRelate& relate : relates) {
        relateIds.push_back(relate.id);
        for (const tagRelateChannel& camera : relate.channels)
            cameraIds.push_back(camera.id);
    }
    ReplaceAlarmIds(AlarmIdTable::Relate, relateIds);
    ReplaceAlarmIds(AlarmIdTable::RelateChannel, cameraIds);
}
