#pragma once
// Helpers for building and reading the command and event records of the device-logic library.

#include "corvex/Corvex.h"
#include "corvex/LogicCodes.h"
#include "win/Utf.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// One element of the event window's queue.
struct tagVelaMsgArea {
    std::int32_t state;     // 1 = filled by the producer; a reader presets -1 for nothing taken
    std::int32_t reserved;
    LogicCommand record;
};
static_assert(sizeof(tagVelaMsgArea) == 1848);
static_assert(offsetof(tagVelaMsgArea, record) == 8);

// The largest operation-log text, in UTF-8 bytes; the field's last byte stays the terminating zero.
constexpr std::size_t kOperationLogTextMax = sizeof(LogicCommand::thirdText) - 1;

// A zero-filled record carrying only its code.
LogicCommand MakeLogicCommand(int code);

// The UTF-8 operation-log text at offset 1072, at most 767 bytes, cut at a character boundary.
bool SetOperationLogText(LogicCommand& record, std::string_view utf8Text);

// The numbers some codes lay over the record's bytes by offset rather than by field (a record
// search's times at 32 and 36, a reply's request id at 4). An offset past the record reads 0 and
// writes nothing.
inline std::int32_t GetRecordInt32(const LogicCommand& record, std::size_t offset)
{
    std::int32_t value = 0;
    if (offset <= sizeof record - sizeof value)
        std::memcpy(&value, reinterpret_cast<const char*>(&record) + offset, sizeof value);
    return value;
}

inline void PutRecordInt32(LogicCommand& record, std::size_t offset, std::int32_t value)
{
    if (offset <= sizeof record - sizeof value)
        std::memcpy(reinterpret_cast<char*>(&record) + offset, &value, sizeof value);
}

inline std::uint16_t GetRecordUint16(const LogicCommand& record, std::size_t offset)
{
    std::uint16_t value = 0;
    if (offset <= sizeof record - sizeof value)
        std::memcpy(&value, reinterpret_cast<const char*>(&record) + offset, sizeof value);
    return value;
}

// Request ids: 11, 12, .., 65534, then 10, 11, ..; never 65535 or 0..9. GUI thread only.
int NextRequestId();

// The request tag of requests 501, 502 and 513: the id in the low half, the requester word above.
constexpr std::int32_t MakeRequestTag(int requestId, int requesterWord)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(requesterWord & 0xFFFF) << 16) |
                                     (static_cast<std::uint32_t>(requestId) & 0xFFFFu));
}
constexpr int RequestTagId(std::int32_t tag)
{
    return static_cast<int>(static_cast<std::uint32_t>(tag) & 0xFFFFu);
}
constexpr int RequestTagRequester(std::int32_t tag)
{
    return static_cast<int>(static_cast<std::uint32_t>(tag) >> 16);
}

// A heap part travels in a 32-bit field as a handle of the platform's handle table. Attaching
// registers the block; taking it releases the handle, clears the field and gives the block back
// to the consumer, who frees it (DeleteMemory, or its own heap for objects it allocated).
void AttachHeapPart(std::int32_t& field, void* block);
void* TakeHeapPart(std::int32_t& field);
// The block a field stands for, without taking it.
void* PeekHeapPart(std::int32_t field);

// The events whose part1 is a block the device-logic library allocated for the receiver, who frees
// it with DeleteMemory. Other codes keep plain numbers or the sender's own blocks in part1.
inline bool CarriesLibraryBlock(int code)
{
    switch (code) {
    case LOGIC_CMD_IDMS_ALARM:
    case LOGIC_CMD_PRESET_LIST:
    case LOGIC_CMD_DEVICE_INFO_LIST:
    case LOGIC_CMD_DEVICE_STATUS:
    case LOGIC_CMD_TVWALL_DATA:
    case LOGIC_CMD_MAP_DOWNLOAD:
    case LOGIC_CMD_QUERY_RECORDS:
        return true;
    default:
        return false;
    }
}

// Frees the library's block of an event nobody handled. A block already taken has its handle
// released, so taking it again finds nothing.
inline void FreeLibraryBlock(LogicCommand& event)
{
    if (CarriesLibraryBlock(event.code))
        if (void* block = TakeHeapPart(event.part1))
            DeleteMemory(block);
}
