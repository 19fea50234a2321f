#pragma once
// A recording stand-in for the program around the alarm-log search page (the login and the
// user's rights held as the program holds them and read by its own readers), an owner window for
// the page, and an alarm centre whose first query holds the worker until the test lets it go.

#include "alarm/centre/SearchAlarmHost.h"
#include "mfc/AfxWin.h"
#include "users/LocalConfig.h"
#include "users/LoginIdentity.h"

#include "win/Sync.h"
#include "win/Time.h"
#include "win/User.h"

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

class FakeSearchAlarmHost : public ISearchAlarmHost {
public:
    CString Translate(const wchar_t* key) override
    {
        auto found = translations.find(key);
        return found != translations.end() ? CString(found->second.c_str()) : CString(key);
    }
    CString ProgramFolder() override { return programFolder; }
    COrganizationCache* OrganizationCache() override { return cache; }
    CImageList* DeviceTreeIcons() override { return nullptr; }
    COLORREF SearchColour(const wchar_t*, COLORREF fallback) override { return fallback; }
    bool LoginIdentity(std::string& server, std::string& user) override
    {
        return LoginIdentityText(login, server, user);
    }
    bool AllRightsUnlocked() override { return settings.allRights; }
    std::shared_ptr<IAlarmRecordQuery> AlarmCentreRecords() override { return centre ? centre() : nullptr; }
    void PlayChannelAtTime(const CString& key, int deviceFlag, std::int64_t time) override
    {
        played.push_back({std::wstring(key.GetString()), deviceFlag, time});
    }
    void PlayLinkedChannels(std::int64_t time, const std::vector<tagAlarmLogCamera>& entries) override
    {
        playedAll.push_back({time, entries});
    }

    struct Played {
        std::wstring key;
        int deviceFlag;
        std::int64_t time;
    };
    std::map<std::wstring, std::wstring> translations;
    CString programFolder;
    COrganizationCache* cache = nullptr;
    ::LoginIdentity login{L"127.0.0.1", L"admin"};
    // An operator's: the settings' default rights.
    LocalSettings settings;
    std::function<std::shared_ptr<IAlarmRecordQuery>()> centre;
    std::vector<Played> played;
    std::vector<std::pair<std::int64_t, std::vector<tagAlarmLogCamera>>> playedAll;
};

// Holds the worker in its first alarm-centre query until the search is asked to stop; with
// outlast set it then runs the clock on, so that the page's bounded wait ends first, until the
// test releases it.
class HoldingCentre final : public IAlarmRecordQuery {
public:
    void GetPendingLogRecords(const char*, int, int, std::vector<tagAlarmLogRecord>&) override
    {
        if (entered.fetch_add(1) != 0 || job == nullptr)
            return;
        ::SetEvent(enteredEvent);
        while (job->stop.load() == 0)
            std::this_thread::yield();
        while (outlast && released.load() == 0) {
            PlatformClock::Advance(100);
            std::this_thread::yield();
        }
    }
    // Waits (a signalled event ends the wait whatever the clock does) until the worker holds.
    bool WaitUntilHeld() { return ::WaitForSingleObject(enteredEvent, INFINITE) == WAIT_OBJECT_0; }
    ~HoldingCentre() override { ::CloseHandle(enteredEvent); }

    const CAlarmSearchJob* job = nullptr;
    HANDLE enteredEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool outlast = false;
    std::atomic<int> entered{0};
    std::atomic<int> released{0};
};

// A plain top-level window to hold the page.
class PageOwner {
public:
    PageOwner(int width, int height)
    {
        static const ATOM registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &DefWindowProcW;
            wc.lpszClassName = L"SearchAlarmTestOwner";
            return RegisterClassW(&wc);
        }();
        (void)registered;
        hwnd = CreateWindowExW(0, L"SearchAlarmTestOwner", L"Owner", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                               nullptr, nullptr, nullptr, nullptr);
        window.Attach(hwnd);
    }
    ~PageOwner()
    {
        window.Detach();
        DestroyWindow(hwnd);
    }
    PageOwner(const PageOwner&) = delete;
    PageOwner& operator=(const PageOwner&) = delete;

    HWND hwnd = nullptr;
    CWnd window;
};
