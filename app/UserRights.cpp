#include "UserRights.h"

#include "CoreContext.h"
#include "ManageDlg.h"
#include "users/LocalConfig.h"

bool UserMay(const LocalSettings* settings, int right)
{
    if (settings == nullptr || settings->allRights)
        return true;
    return right >= 0 && right < static_cast<int>(sizeof settings->rights.flags) && settings->rights.flags[right] != 0;
}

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
