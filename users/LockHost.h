#pragma once
// What the unlock and password dialogs need of the application: the translator, the local values
// (the lock code's stored form, the user's kind, the confirmed flag), the login password, the lock
// flags, the administration library and the device-logic library. The dialogs never reach the
// application any other way.

#include "users/LocalConfig.h"

#include "corvex/Corvex.h"
#include "win/Types.h"

#include <string>

class ILockHost {
public:
    virtual std::wstring TranslateText(const wchar_t* key) = 0;
    // The program folder, ending with a separator: the unlock dialog's skin lies under "Interface".
    virtual std::wstring ProgramFolder() = 0;
    virtual LocalSettings& Settings() = 0;
    // The password of the last successful login, replaced after a password change.
    virtual CString& LoginPassword() = 0;

    // Set by the caller while the unlock dialog runs for the lock code.
    virtual bool LockCodeMode() = 0;
    // The unlock dialog's window while it is open (null when it closes): the locked screen lets
    // input reach it.
    virtual void SetUnlockWindow(HWND window) = 0;
    // The login password unlocked the screen: the screen-locked and dialog-open flags clear.
    virtual void ScreenUnlocked() = 0;
    // The unlock dialog was given up: the dialog-open flag clears, the screen stays locked.
    virtual void UnlockCancelled() = 0;

    // Vela_Config_ModifyUserPassword of the administration library, texts in UTF-8.
    virtual int ModifyUserPassword(const char* oldPassword, const char* newPassword) = 0;
    // Posts a request to the device-logic library; false when the library is not loaded.
    virtual bool PostLogicCommand(const LogicCommand& command) = 0;

protected:
    ~ILockHost() = default;
};
