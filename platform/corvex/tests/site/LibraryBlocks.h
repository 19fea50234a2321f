#pragma once
// The blocks the device-logic library allocates for its events are the receiver's to free, as the
// program's dispatcher does. Test fixtures that collect events free what no test or window took: a
// block that was taken has its handle released already, so taking it again finds nothing. Other
// codes keep plain numbers or the sender's own blocks in part1, so they are left alone.

#include "corvex/LogicCommand.h"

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

inline void FreeLibraryBlock(std::int32_t code, std::int32_t& part1)
{
    if (CarriesLibraryBlock(code))
        if (void* block = TakeHeapPart(part1))
            DeleteMemory(block);
}

inline void FreeLibraryBlock(LogicCommand& event) { FreeLibraryBlock(event.code, event.part1); }
