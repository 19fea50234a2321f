/*
 * Runs the registration function of each listed family in turn, so that their templates are all
 * present without a window having been made. The functions share one signature, take nothing and
 * return nothing, which lets a single loop call them through pointers.
 */
#include "AllResources.h"

#include "AlarmConfigResources.h"
#include "AlarmSearchResources.h"
#include "AlarmVideoResources.h"
#include "BottomToolResources.h"
#include "ConfigMenuResources.h"
#include "DownloadResources.h"
#include "FaceShowResources.h"
#include "FavoritePageResources.h"
#include "LivePopupResources.h"
#include "LocalFileResources.h"
#include "LocalSetResources.h"
#include "LogResources.h"
#include "MapResources.h"
#include "MsgBarResources.h"
#include "PaneMenuResources.h"
#include "PlaybackResources.h"
#include "PtzResources.h"
#include "QuitResources.h"
#include "SkinControlResources.h"
#include "SliceAnalyseResources.h"
#include "SoftUpdataResources.h"
#include "StartupResources.h"
#include "SystemTextResources.h"
#include "TaskEditorResources.h"
#include "TvWallResources.h"

#include <initializer_list>

// Can be called after some families are already registered. RegisterAlarmConfigResources and
// RegisterConfigMenuResources return early the second time, while others, such as
// RegisterAlarmVideoResources, build and register their templates again. A new family needs its
// header included above and its function added to this list, or it is left out here.
void RegisterEveryResource()
{
    // A second registration replaces the first with the same.
    for (void (*registerTemplates)() :
         {&RegisterAlarmConfigResources,  &RegisterAlarmSearchResources,  &RegisterAlarmVideoResources,
          &RegisterBottomToolResources,   &RegisterConfigMenuResources,   &RegisterDownloadResources,
          &RegisterFaceShowResources,     &RegisterFavoritePageResources, &RegisterLicensedToResources,
          &RegisterLivePopupResources,    &RegisterLocalFileResources,    &RegisterLocalSetResources,
          &RegisterLockResources,         &RegisterLogResources,          &RegisterMapResources,
          &RegisterMsgBarResources,       &RegisterPaneMenuResources,     &RegisterPlaybackResources,
          &RegisterPtzResources,          &RegisterQuitResources,         &RegisterSkinControlResources,
          &RegisterSliceAnalyseResources, &RegisterSoftUpdataResources,   &RegisterStartupResources,
          &RegisterSystemTextResources,   &RegisterTaskEditorResources,   &RegisterTvWallResources})
        registerTemplates();
}
