#include "EventDispatch.h"

#include "LogicCodes.h"

void DispatchLogicEvent(LogicCommand& record)
{
    switch (record.code) {
    // The windows that own the codes add their entries here as they come.
    default:
        // Unknown codes, and the program's own 1524 and unlisted 15xx notices, leave no trace.
        break;
    }
}
