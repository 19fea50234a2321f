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

bool CopyRecordText(char* field, std::size_t fieldSize, std::string_view text)
{
    if (field == nullptr || fieldSize == 0)
        return text.empty();
    const std::size_t length = Utf8PrefixLength(text, fieldSize - 1);
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, fieldSize - length);
    return length == text.size();
}

bool SetOperationLogText(LogicCommand& record, std::string_view utf8Text)
{
    return CopyRecordText(record.thirdText, utf8Text);
}

namespace {
// Drawn on the GUI thread only, so it needs no lock.
int lastRequestId = 10;
}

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
