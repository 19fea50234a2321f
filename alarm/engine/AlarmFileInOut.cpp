/*
 * Converts the engine's alarm lists to and from binary files of fixed-size records. When writing,
 * WriteSlots puts each item's records behind the space kept for the header, notes id and offset in
 * a SlotWriter and stores the header at the end. When reading, ReadSlots follows the header's
 * offsets and lets the file class decode what lies there. Nested records, such as a task's
 * sources, directly follow their parent, which holds their count. The mode must be set before a
 * list is handed over, and a list that was read must be fetched before Close resets the mode.
 */
#include "alarm/engine/AlarmFileInOut.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "alarm/engine/AlarmIdTable.h"
#include "alarm/engine/AlarmText.h"

namespace {

// A fixed-size stored record: little-endian numbers and NUL-padded texts at fixed offsets.
template <std::size_t N>
class StoredRecord {
public:
    // Bytes that no Put call touches reach the file as zero. Unused header slots get their offset
    // 0 this way, and short texts their NUL padding.
    StoredRecord() { bytes.fill(0); }

    // Going through uint32_t keeps a negative value from being sign-extended to eight bytes.
    // PutBytes stores the low four, so -1 becomes FF FF FF FF.
    void PutInt(std::size_t at, std::int32_t value) { PutBytes(at, static_cast<std::uint64_t>(static_cast<std::uint32_t>(value)), 4); }
    void PutInt64(std::size_t at, std::int64_t value) { PutBytes(at, static_cast<std::uint64_t>(value), 8); }
    void PutText(std::size_t at, std::size_t size, std::string_view text)
    {
        // The view may extend beyond the text's end, so it is cut at the first NUL and nothing
        // behind that reaches the file.
        const std::size_t length = strnlen(text.data(), text.size());
        CopyFixedText(reinterpret_cast<char*>(bytes.data() + at), size, text.substr(0, length));
    }
    // Names are wide in memory but stored as multibyte text in 32 bytes, so a name can take more
    // bytes than it has characters and is cut to the field.
    void PutName(std::size_t at, const wchar_t (&name)[32])
    {
        const std::wstring wide(FieldText(name));
        char ansi[ALARM_TEXT_BUFFER];
        PutText(at, 32, WideToMultiByte(wide.c_str(), ansi, false));
    }

    // Narrowing to uint32_t and then to int32_t brings the sign back: four bytes of FF read as -1,
    // not as 4294967295.
    std::int32_t Int(std::size_t at) const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Bytes(at, 4))); }
    std::int64_t Int64(std::size_t at) const { return static_cast<std::int64_t>(Bytes(at, 8)); }
    // The text of a field: up to its first NUL and at most size - 1 bytes.
    template <std::size_t M>
    void Text(std::size_t at, char (&field)[M]) const
    {
        // The length limit comes from the destination array, not from the stored field. A
        // destination wider than the field could run on into the next field when the stored text
        // has no NUL.
        const char* start = reinterpret_cast<const char*>(bytes.data() + at);
        CopyFixedText(field, std::string_view(start, strnlen(start, M - 1)));
    }
    void Name(std::size_t at, wchar_t (&name)[32]) const
    {
        char ansi[32];
        Text(at, ansi);
        wchar_t wide[ALARM_TEXT_BUFFER];
        CopyFixedText(name, AnsiToWide(ansi, wide));
    }

    std::uint8_t* Data() { return bytes.data(); }
    const std::uint8_t* Data() const { return bytes.data(); }
    static constexpr int Size() { return static_cast<int>(N); }

private:
    void PutBytes(std::size_t at, std::uint64_t value, int count)
    {
        // Shifting puts the lowest byte first whatever the machine's own byte order: 300, which is
        // 0x012C, is stored in four bytes as 2C 01 00 00.
        for (int i = 0; i < count; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    std::uint64_t Bytes(std::size_t at, int count) const
    {
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i)
            value |= static_cast<std::uint64_t>(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
        return value;
    }

    std::array<std::uint8_t, N> bytes;
};

using IndexHeader = StoredRecord<ALARM_INDEX_HEADER_SIZE>;
using GlobalHeader = StoredRecord<ALARM_GLOBAL_HEADER_SIZE>;
using TaskRecord = StoredRecord<ALARM_TASK_RECORD_SIZE>;
using SourceRecord = StoredRecord<ALARM_SOURCE_RECORD_SIZE>;
using PlanRecord = StoredRecord<ALARM_PLAN_RECORD_SIZE>;
using GlobalRecord = StoredRecord<ALARM_GLOBAL_RECORD_SIZE>;
using RelateRecord = StoredRecord<ALARM_RELATE_RECORD_SIZE>;
using CameraRecord = StoredRecord<ALARM_CAMERA_RECORD_SIZE>;

// Nested records begin where the previous record ends, so a changed size shifts everything behind
// it and files already written no longer decode.
static_assert(TaskRecord::Size() == 64 && SourceRecord::Size() == 116 && PlanRecord::Size() == 44);
static_assert(GlobalRecord::Size() == 364 && RelateRecord::Size() == 124 && CameraRecord::Size() == 148);
// The magic takes 32 bytes, ids and offsets 1024 each and the count 4, which makes 2084.
static_assert(IndexHeader::Size() == 32 + 256 * 4 + 256 * 4 + 4);
static_assert(GlobalHeader::Size() == 32 + 32 * 4 + 32 * 4);

// Offsets inside the index headers.
constexpr std::size_t kIdsAt = 32;
// Slot n keeps its id at 32 + 4n and its offset 1024 bytes further on: slot 3 has them at 44 and
// 1068.
constexpr std::size_t kIndexOffsetsAt = 32 + 256 * 4;
constexpr std::size_t kIndexCountAt = 2080;
// With 32 slots the offsets start at 160 and end at 288, the end of the header, so the global file
// has no room for a list count.
constexpr std::size_t kGlobalOffsetsAt = 32 + 32 * 4;

// Slot bookkeeping of one index header while records are written.
template <class Header>
class SlotWriter {
public:
    SlotWriter(const char* magic, int slots, std::size_t offsetsAt) : slotCount(slots), offsetsAt(offsetsAt)
    {
        header.PutText(0, 32, magic);
    }

    bool Full() const { return used == slotCount; }
    // Full must be asked first, as there is no bound check here. With 256 slots used, the next id
    // would go to 32 + 1024 = 1056 and overwrite the offset of slot 0.
    void Take(std::int32_t id, std::int32_t offset)
    {
        header.PutInt(kIdsAt + 4 * static_cast<std::size_t>(used), id);
        header.PutInt(offsetsAt + 4 * static_cast<std::size_t>(used), offset);
        ++used;
    }

    Header header;

private:
    int slotCount;
    std::size_t offsetsAt;
    int used = 0;
};

template <class Record>
bool WriteRecord(CFileInOut& file, const Record& record)
{
    // A partial write counts as a failure, just as a partial read does in ReadRecord.
    return file.Write(record.Data(), Record::Size()) == Record::Size();
}

template <class Record>
bool ReadRecord(CFileInOut& file, Record& record)
{
    return file.Read(record.Data(), Record::Size()) == Record::Size();
}

template <class Header>
bool WriteHeader(CFileInOut& file, const Header& header)
{
    return file.Seek(0, SEEK_SET) == 0 && WriteRecord(file, header);
}

// The used slots of an index header: offsets in slot order, 0 = unused.
template <class Header>
std::vector<std::int32_t> SlotOffsets(const Header& header, int slots, std::size_t offsetsAt)
{
    std::vector<std::int32_t> offsets;
    for (int slot = 0; slot < slots; ++slot)
        offsets.push_back(header.Int(offsetsAt + 4 * static_cast<std::size_t>(slot)));
    return offsets;
}

// For a map entry this overload is the more specialised one and yields the mapped value; a list
// element takes the overload below. WriteSlots can therefore loop over both kinds of container.
template <class Key, class Value>
const Value& ItemOf(const std::pair<const Key, Value>& entry)
{
    return entry.second;
}

template <class Value>
const Value& ItemOf(const Value& item)
{
    return item;
}

// Writes the items one slot each behind the header and the header last. `write` stores an item's
// records at the file's position; an item that `skip` refuses takes no slot, and the items left
// when every slot is taken are counted in `dropped`.
template <class Header, class Items, class SlotId, class Skip, class Write>
bool WriteSlots(CFileInOut& file, SlotWriter<Header>& slots, const Items& items, int& dropped, SlotId slotId,
                Skip skip, Write write)
{
    // The first record lands at 2084 in an index file and at 288 in the global file. No record can
    // start at 0, which leaves that offset free to mark an unused slot.
    if (file.Seek(Header::Size(), SEEK_SET) != 0)
        return false;
    bool ok = true;
    std::size_t done = 0;
    for (const auto& entry : items) {
        const auto& item = ItemOf(entry);
        if (skip(item)) {
            // A skipped item counts as done, so it is not reported as dropped if the slots run out
            // later.
            ++done;
            continue;
        }
        if (slots.Full()) {
            // With 300 items and none skipped, the loop stops at the 257th: 256 are done and 44
            // are dropped. Items from here on are counted without asking `skip`.
            dropped = static_cast<int>(items.size() - done);
            ok = false;
            break;
        }
        const int offset = file.Tell();
        if (offset < 0) {
            ok = false;
            break;
        }
        slots.Take(slotId(item), offset);
        if (!(ok = write(item)))
            break;
        ++done;
    }
    // The header is written even after a dropped item or a failure, since the records already
    // stored can be found only through it. The result is still false then.
    return WriteHeader(file, slots.header) && ok;
}

// Reads the header and calls `read` at the offset of each used slot; true when everything could be
// read and at least one slot was used.
template <class Header, class Read>
bool ReadSlots(CFileInOut& file, int slots, std::size_t offsetsAt, Read read)
{
    Header header;
    if (!ReadRecord(file, header))
        return false;
    bool any = false;
    for (std::int32_t offset : SlotOffsets(header, slots, offsetsAt)) {
        if (offset == 0)
            continue;
        any = true;
        // Each slot gets its own seek, so `read` may return before it has consumed an item's
        // nested records. The first failure ends the pass, but items decoded earlier stay in the
        // caller's list.
        if (file.Seek(offset, SEEK_SET) != 0 || !read())
            return false;
    }
    // A file written from an empty list has no used slot, so it reads back as false although
    // writing it succeeded.
    return any;
}

constexpr auto kSkipNone = [](const auto&) { return false; };

// The count is passed in because it can be smaller than the task's source list: sources with an id
// out of range are not stored. Bytes 44 to 47 stay zero, and the two times begin at 48 and 56.
void EncodeTask(TaskRecord& record, const tagAlarmTask& task, std::int32_t count, std::int32_t used)
{
    record.PutInt(0, task.id);
    record.PutName(4, task.name);
    record.PutInt(36, count);
    record.PutInt(40, used);
    record.PutInt64(48, task.start);
    record.PutInt64(56, task.end);
}

// The count at 36 is left to the caller, which needs it to read the records that follow.
void DecodeTask(const TaskRecord& record, tagAlarmTask& task)
{
    task.id = record.Int(0);
    record.Name(4, task.name);
    task.used = record.Int(40);
    task.start = record.Int64(48);
    task.end = record.Int64(56);
}

void EncodeSource(SourceRecord& record, const tagAlarmParam& source)
{
    record.PutText(0, 32, FieldText(source.devname));
    record.PutText(32, 32, FieldText(source.chlname));
    record.PutText(64, 32, FieldText(source.devid));
    record.PutInt(96, source.chlindex);
    record.PutInt(100, source.devtype);
    record.PutInt(104, source.id);
    record.PutInt(108, source.alarmtype);
    record.PutInt(112, source.valid);
}

tagAlarmParam DecodeSource(const SourceRecord& record)
{
    tagAlarmParam source;
    record.Text(0, source.devname);
    record.Text(32, source.chlname);
    record.Text(64, source.devid);
    source.chlindex = record.Int(96);
    source.devtype = record.Int(100);
    source.id = record.Int(104);
    source.alarmtype = record.Int(108);
    source.valid = record.Int(112);
    return source;
}

void EncodeGlobal(GlobalRecord& record, const tagAlarmGlobal& global)
{
    record.PutInt(0, global.alarmtype);
    record.PutInt(4, global.switchBits);
    record.PutInt(8, global.Autio.nparam2);
    record.PutInt(12, global.Autio.nparam1);
    record.PutText(16, 256, FieldText(global.Autio.szParam10));
    const tagAlarmAction* blocks[] = {&global.Video, &global.Assistant, &global.Record};
    std::size_t at = 272;
    // Each block takes 12 bytes, so the three begin at 272, 284 and 296 and end at 308, where the
    // next number goes. DecodeGlobal walks the blocks in the same order, and the two must change
    // together.
    for (const tagAlarmAction* block : blocks) {
        record.PutInt(at, block->nparam2);
        record.PutInt(at + 4, block->nparam1);
        record.PutInt(at + 8, block->nparam10);
        at += 12;
    }
    record.PutInt(308, global.nparam1);
    record.PutInt(312, global.nparam2);
    // This text ends at byte 348; the last 16 bytes of the record stay zero.
    record.PutText(316, 32, FieldText(global.szParam2));
}

tagAlarmGlobal DecodeGlobal(const GlobalRecord& record)
{
    tagAlarmGlobal global;
    global.alarmtype = record.Int(0);
    global.switchBits = record.Int(4);
    global.Autio.nparam2 = record.Int(8);
    global.Autio.nparam1 = record.Int(12);
    record.Text(16, global.Autio.szParam10);
    tagAlarmAction* blocks[] = {&global.Video, &global.Assistant, &global.Record};
    std::size_t at = 272;
    for (tagAlarmAction* block : blocks) {
        block->nparam2 = record.Int(at);
        block->nparam1 = record.Int(at + 4);
        block->nparam10 = record.Int(at + 8);
        at += 12;
    }
    global.nparam1 = record.Int(308);
    global.nparam2 = record.Int(312);
    record.Text(316, global.szParam2);
    return global;
}

// As with tasks, the count is the number of camera records that really follow, not the size of
// relate.channels.
void EncodeRelate(RelateRecord& record, const tagAlarmRelate& relate, std::int32_t count)
{
    record.PutInt(0, relate.id);
    record.PutText(4, 32, FieldText(relate.devid));
    record.PutInt(36, relate.chlindex);
    record.PutInt(40, relate.chlid);
    record.PutText(44, 32, FieldText(relate.devname));
    record.PutText(76, 32, FieldText(relate.chlname));
    record.PutInt(108, relate.devtype);
    record.PutInt(112, relate.alarmtype);
    record.PutInt(116, relate.nparam2);
    record.PutInt(120, count);
}

void DecodeRelate(const RelateRecord& record, tagAlarmRelate& relate)
{
    relate.id = record.Int(0);
    record.Text(4, relate.devid);
    relate.chlindex = record.Int(36);
    relate.chlid = record.Int(40);
    record.Text(44, relate.devname);
    record.Text(76, relate.chlname);
    relate.devtype = record.Int(108);
    relate.alarmtype = record.Int(112);
    relate.nparam2 = record.Int(116);
}

void EncodeCamera(CameraRecord& record, const tagRelateChannel& camera)
{
    record.PutInt(0, camera.id);
    record.PutText(4, 32, FieldText(camera.devid));
    record.PutInt(36, camera.chlindex);
    record.PutInt(40, camera.chlid);
    record.PutText(44, 32, FieldText(camera.devname));
    record.PutText(76, 32, FieldText(camera.chlname));
    record.PutText(108, 32, FieldText(camera.point));
    record.PutInt(140, camera.devtype);
    record.PutInt(144, camera.nparam2);
}

tagRelateChannel DecodeCamera(const CameraRecord& record)
{
    // Members that the record does not carry keep what MakeRelateChannel gives them.
    tagRelateChannel camera = MakeRelateChannel();
    camera.id = record.Int(0);
    record.Text(4, camera.devid);
    camera.chlindex = record.Int(36);
    camera.chlid = record.Int(40);
    record.Text(44, camera.devname);
    record.Text(76, camera.chlname);
    record.Text(108, camera.point);
    camera.devtype = record.Int(140);
    camera.nparam2 = record.Int(144);
    return camera;
}

bool InSourceRange(std::int32_t id)
{
    return IsAlarmIdInRange(AlarmIdTable::Param, id);
}

}  // namespace

void CAlarmFileBase::Close()
{
    CFileInOut::Close();
    // From here on the set, get, read and write methods do nothing useful until SetMode is called
    // again, so a list that was read must be fetched before this.
    mode = ALARM_FILE_MODE_IDLE;
}

void CAlarmFileInOut::SetTasks(const AlarmTaskMap& value)
{
    // In another mode the list is ignored without any sign to the caller.
    if (mode == ALARM_FILE_MODE_WRITE)
        tasks = value;
}

void CAlarmFileInOut::GetTasks(AlarmTaskMap& out) const
{
    // In another mode `out` keeps its old content instead of being emptied.
    if (mode == ALARM_FILE_MODE_READ)
        out = tasks;
}

bool CAlarmFileInOut::WriteFile()
{
    if (mode != ALARM_FILE_MODE_WRITE)
        return false;
    dropped = 0;
    // The source table follows every source the engine holds, stored or not, so that an editor
    // never gets the id of a source that was left out of the file.
    RebuildAlarmParamIds(tasks);
    SlotWriter<IndexHeader> slots("AlarmTask", ALARM_INDEX_SLOTS, kIndexOffsetsAt);
    // This is the size of the whole list, so 300 tasks give 300 even though 256 fit. ReadSlots
    // goes by the offsets and does not use it.
    slots.header.PutInt(kIndexCountAt, static_cast<std::int32_t>(tasks.size()));
    return WriteSlots(*this, slots, tasks, dropped, [](const tagAlarmTask& task) { return task.id; }, kSkipNone,
                      [this](const tagAlarmTask& task) {
                          // The sources are counted ahead because the count belongs to the task
                          // record in front of them. Both loops must apply the same range test, or
                          // ReadFile would stop short of the last source or read on into the next
                          // task.
                          std::int32_t stored = 0;
                          for (const tagAlarmParam& source : task.channels)
                              stored += InSourceRange(source.id) ? 1 : 0;
                          TaskRecord record;
                          EncodeTask(record, task, stored, task.used);
                          bool ok = WriteRecord(*this, record);
                          for (const tagAlarmParam& source : task.channels) {
                              if (!ok)
                                  break;
                              if (!InSourceRange(source.id))
                                  continue;
                              SourceRecord sourceRecord;
                              EncodeSource(sourceRecord, source);
                              ok = WriteRecord(*this, sourceRecord);
                          }
                          return ok;
                      });
}

bool CAlarmFileInOut::ReadFile()
{
    // The list is cleared before the mode is checked, so even a refused call leaves it empty.
    tasks.clear();
    if (mode != ALARM_FILE_MODE_READ)
        return false;
    const bool any = ReadSlots<IndexHeader>(*this, ALARM_INDEX_SLOTS, kIndexOffsetsAt, [this] {
        TaskRecord record;
        if (!ReadRecord(*this, record))
            return false;
        tagAlarmTask task;
        DecodeTask(record, task);
        const std::int32_t count = record.Int(36);
        for (std::int32_t i = 0; i < count; ++i) {
            SourceRecord sourceRecord;
            if (!ReadRecord(*this, sourceRecord))
                return false;
            tagAlarmParam source = DecodeSource(sourceRecord);
            // The record has been read by now, which moves the file on to the next source; one
            // with an id out of range is just not added.
            if (InSourceRange(source.id))
                task.channels.push_back(source);
        }
        // If two slots hold the same task id, the later one replaces the earlier.
        tasks[task.id] = std::move(task);
        return true;
    });
    // The ids just loaded are marked used, so that AllocAlarmParamId does not hand them out again.
    // After a failed or empty read the table stays as it was.
    if (any)
        RebuildAlarmParamIds(tasks);
    return any;
}

void CAlarmPlanFileInOut::SetPlans(const AlarmPlanMap& value)
{
    if (mode == ALARM_FILE_MODE_WRITE)
        plans = value;
}

void CAlarmPlanFileInOut::GetPlans(AlarmPlanMap& out) const
{
    if (mode == ALARM_FILE_MODE_READ)
        out = plans;
}

bool CAlarmPlanFileInOut::WriteFile()
{
    if (mode != ALARM_FILE_MODE_WRITE)
        return false;
    dropped = 0;
    SlotWriter<IndexHeader> slots("AlarmPlan", ALARM_INDEX_SLOTS, kIndexOffsetsAt);
    slots.header.PutInt(kIndexCountAt, static_cast<std::int32_t>(plans.size()));
    return WriteSlots(*this, slots, plans, dropped, [](const tagAlarmPlan& plan) { return plan.id; }, kSkipNone,
                      [this](const tagAlarmPlan& plan) {
                          PlanRecord record;
                          record.PutInt(0, plan.id);
                          record.PutName(4, plan.name);
                          // Entries are stored without a range test, so the vector's size is the
                          // exact number of records that follow.
                          record.PutInt(36, static_cast<std::int32_t>(plan.entries.size()));
                          record.PutInt(40, plan.used);
                          bool ok = WriteRecord(*this, record);
                          for (const tagAlarmTask& entry : plan.entries) {
                              if (!ok)
                                  break;
                              TaskRecord entryRecord;
                              // Entries share the task layout. Count and used are 0 because no
                              // source records follow an entry.
                              EncodeTask(entryRecord, entry, 0, 0);
                              ok = WriteRecord(*this, entryRecord);
                          }
                          return ok;
                      });
}

bool CAlarmPlanFileInOut::ReadFile()
{
    plans.clear();
    if (mode != ALARM_FILE_MODE_READ)
        return false;
    return ReadSlots<IndexHeader>(*this, ALARM_INDEX_SLOTS, kIndexOffsetsAt, [this] {
        PlanRecord record;
        if (!ReadRecord(*this, record))
            return false;
        tagAlarmPlan plan;
        plan.id = record.Int(0);
        record.Name(4, plan.name);
        plan.used = record.Int(40);
        const std::int32_t count = record.Int(36);
        for (std::int32_t i = 0; i < count; ++i) {
            TaskRecord entryRecord;
            if (!ReadRecord(*this, entryRecord))
                return false;
            // The fields are taken one by one instead of through DecodeTask, so `used` keeps its
            // default.
            tagAlarmTask entry;
            entry.id = entryRecord.Int(0);
            entryRecord.Name(4, entry.name);
            entry.start = entryRecord.Int64(48);
            entry.end = entryRecord.Int64(56);
            plan.entries.push_back(std::move(entry));
        }
        plans[plan.id] = std::move(plan);
        return true;
    });
}

void CAlarmGlobalFileInOut::SetGlobals(const AlarmGlobalList& value)
{
    if (mode == ALARM_FILE_MODE_WRITE)
        globals = value;
}

void CAlarmGlobalFileInOut::GetGlobals(AlarmGlobalList& out) const
{
    if (mode == ALARM_FILE_MODE_READ)
        out = globals;
}

bool CAlarmGlobalFileInOut::WriteFile()
{
    if (mode != ALARM_FILE_MODE_WRITE)
        return false;
    dropped = 0;
    SlotWriter<GlobalHeader> slots("AlarmGlobal", ALARM_GLOBAL_SLOTS, kGlobalOffsetsAt);
    // The alarm type serves as the slot's id, and the list is limited to 32 entries by the smaller
    // header.
    return WriteSlots(*this, slots, globals, dropped, [](const tagAlarmGlobal& global) { return global.alarmtype; },
                      kSkipNone, [this](const tagAlarmGlobal& global) {
                          GlobalRecord record;
                          EncodeGlobal(record, global);
                          return WriteRecord(*this, record);
                      });
}

bool CAlarmGlobalFileInOut::ReadFile()
{
    globals.clear();
    if (mode != ALARM_FILE_MODE_READ)
        return false;
    return ReadSlots<GlobalHeader>(*this, ALARM_GLOBAL_SLOTS, kGlobalOffsetsAt, [this] {
        GlobalRecord record;
        if (!ReadRecord(*this, record))
            return false;
        // Appending keeps the slot order, and with it the order of the written list. Two records
        // of the same alarm type both stay, unlike tasks and plans with equal ids.
        globals.push_back(DecodeGlobal(record));
        return true;
    });
}

void CAlarmRelateFileInOut::SetRelates(const AlarmRelateList& value)
{
    if (mode == ALARM_FILE_MODE_WRITE)
        relates = value;
}

void CAlarmRelateFileInOut::GetRelates(AlarmRelateList& out) const
{
    if (mode == ALARM_FILE_MODE_READ)
        out = relates;
}

bool CAlarmRelateFileInOut::WriteFile()
{
    if (mode != ALARM_FILE_MODE_WRITE)
        return false;
    dropped = 0;
    // Done before writing, so relations that find no free slot still keep their ids marked as
    // used.
    RebuildRelateIds(relates);
    SlotWriter<IndexHeader> slots("AlarmRelation", ALARM_INDEX_SLOTS, kIndexOffsetsAt);
    slots.header.PutInt(kIndexCountAt, static_cast<std::int32_t>(relates.size()));
    return WriteSlots(
        *this, slots, relates, dropped, [](const tagAlarmRelate& relate) { return relate.id; },
        [](const tagAlarmRelate& relate) { return !IsAlarmIdInRange(AlarmIdTable::Relate, relate.id); },
        [this](const tagAlarmRelate& relate) {
            // Cameras are counted by the same test that the loop below applies, so the count
            // matches the records written.
            std::int32_t stored = 0;
            for (const tagRelateChannel& camera : relate.channels)
                stored += IsAlarmIdInRange(AlarmIdTable::RelateChannel, camera.id) ? 1 : 0;
            RelateRecord record;
            EncodeRelate(record, relate, stored);
            bool ok = WriteRecord(*this, record);
            for (const tagRelateChannel& camera : relate.channels) {
                if (!ok)
                    break;
                if (!IsAlarmIdInRange(AlarmIdTable::RelateChannel, camera.id))
                    continue;
                CameraRecord cameraRecord;
                EncodeCamera(cameraRecord, camera);
                ok = WriteRecord(*this, cameraRecord);
            }
            return ok;
        });
}

bool CAlarmRelateFileInOut::ReadFile()
{
    relates.clear();
    if (mode != ALARM_FILE_MODE_READ)
        return false;
    const bool any = ReadSlots<IndexHeader>(*this, ALARM_INDEX_SLOTS, kIndexOffsetsAt, [this] {
        RelateRecord record;
        if (!ReadRecord(*this, record))
            return false;
        tagAlarmRelate relate;
        DecodeRelate(record, relate);
        // Returning true skips this relation but not the rest of the file. Its cameras can stay
        // unread because the next slot seeks to its own offset.
        if (!IsAlarmIdInRange(AlarmIdTable::Relate, relate.id))
            return true;
        const std::int32_t count = record.Int(120);
        // Counting from 1 gives the ids directly: cameras stored with ids 4 and 9 come back as 1
        // and 2.
        for (std::int32_t k = 1; k <= count; ++k) {
            CameraRecord cameraRecord;
            if (!ReadRecord(*this, cameraRecord))
                return false;
            tagRelateChannel camera = DecodeCamera(cameraRecord);
            // Cameras are numbered afresh per relation, whatever the file says.
            camera.id = k;
            relate.channels.push_back(camera);
        }
        relates.push_back(std::move(relate));
        return true;
    });
    // Has to follow the renumbering, so that the tables hold the new camera ids and not the stored
    // ones.
    if (any)
        RebuildRelateIds(relates);
    return any;
}
