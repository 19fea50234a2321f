/*
 * Makes zeroed command records, numbers requests, and keeps heap blocks in 32-bit record fields as
 * handles.
 */
#include "corvex/LogicCommand.h"

#include "win/Handles.h"
#include "win/Utf.h"

#include <cstring>

LogicCommand MakeLogicCommand(int code)
{
    LogicCommand record;
    std::memset(&record, 0, sizeof(record));
    record.code = code;
    return record;
}

bool SetOperationLogText(LogicCommand& record, std::string_view utf8Text)
{
    return CopyFixedText(record.thirdText, utf8Text);
}

namespace {
// Drawn on the GUI thread only, so it needs no lock.
int lastRequestId = 10;
}

// The first id is 11; after 65534 the count wraps to 10, so ids stay within 10 to 65534.
int NextRequestId()
{
    ++lastRequestId;
    if (lastRequestId >= 0xFFFF)
        lastRequestId = 10;
    return lastRequestId;
}

void AttachHeapPart(std::int32_t& field, void* block)
{
    field = static_cast<std::int32_t>(PtrToHandle32(block));
}

// Ownership passes to the caller; clearing the field prevents a second release.
void* TakeHeapPart(std::int32_t& field)
{
    void* block = ReleaseHandle32(static_cast<std::uint32_t>(field));
    field = 0;
    return block;
}

void* PeekHeapPart(std::int32_t field)
{
    return Handle32ToPtr(static_cast<std::uint32_t>(field));
}
