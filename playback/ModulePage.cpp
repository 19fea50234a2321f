/*
 * Keeps one page maker for the whole program, empty until registered; a later registration
 * replaces it.
 */
#include "ModulePage.h"

namespace {

PlaybackModulePageMaker& Maker()
{
    static PlaybackModulePageMaker maker;
    return maker;
}

}  // namespace

void RegisterAlarmSearchPageMaker(PlaybackModulePageMaker maker)
{
    Maker() = std::move(maker);
}

const PlaybackModulePageMaker& AlarmSearchPageMaker()
{
    return Maker();
}
