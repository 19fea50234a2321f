/*
 * Tries the playback rights in turn until one is granted, and finds the user's settings through
 * the main dialog, giving null while the context has none.
 */
#include "UserRights.h"

#include "CoreContext.h"
#include "ManageDlg.h"
#include "users/LocalConfig.h"

bool UserMayPlayback(const LocalSettings* settings)
{
    for (int right = kRightPlaybackFirst; right <= kRightPlaybackLast; ++right)
        if (UserMay(settings, right))
            return true;
    return false;
}

const LocalSettings* UserSettings(CCoreContext& context)
{
    CManageDlg* manage = context.GetWindow<CManageDlg>();
    return manage != nullptr ? manage->settings : nullptr;
}
