/*
 * Puts a logged-in simulated site around one map dialog and lets tests drive the dialog and read
 * it back. Start lays out the program folder, logs in, waits for the organisation, fills the cache
 * and only then makes the dialog. The dialog's requests are recorded in host, and the site's
 * events wait until Dispatch hands them to the cache and the dialog, so a test that changes the
 * site calls Dispatch before it looks at the result.
 */
#pragma once
// The map window on the simulated demonstration site, headless: the site with the generated
// demonstration map, the organisation cache, the generated skin of the program folder, the map
// and grid controls, and the program's dispatch of events to the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeMapHost.h"
#include "automation/Automation.h"
#include "corvex/LogicCodes.h"
#include "model/OrganizationCache.h"
#include "model/OrganizationSource.h"
#include "devices/OrganizationTreeFill.h"
#include "platform/corvex/tests/site/SiteFixture.h"
#include "platform/chartix/tests/RegisterMapControl.h"
#include "platform/panelux/tests/RegisterGridControl.h"
#include "res/MapResources.h"
#include "skin/SkinServices.h"
#include "skin/tests/ProgramSkinBitmaps.h"
#include "tvwall/emap/MapEvents.h"
#include "tvwall/emap/PictureDlg.h"
#include "win/Library.h"

class MapSite : public ::testing::Test {
protected:
    // The user name doubles as the password, so a derived fixture changes the account by setting
    // user before it calls this.
    void SetUp() override { Start(user, user); }

    void Start(const std::string& user, const std::string& password)
    {
        programFolder = site.folder / "program";
        std::filesystem::create_directories(programFolder / "Interface");
        for (const char* skin : {"map_config.ini", "popup_video.ini"})
            std::filesystem::copy_file(std::filesystem::path(VELA_PROGRAM_DIR) / "Interface" / skin,
                                       programFolder / "Interface" / skin);
        std::filesystem::copy(VELA_PROGRAM_DIR "/admin/map", site.folder / "map");
        RegisterMapResources();
        InstallSkinServices(SkinServices{&ProgramSkinBitmap, nullptr});
        RegisterGridControl();
        RegisterMapControl();

        site.Login(user, password);
        ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return site.Count(403) > 0; }, 10, 5000));
        // The number of 403 events waited for depends on the account: seven for admin, four for
        // another user. The cache is rebuilt only after they are in.
        ASSERT_TRUE(
            PlatformClock::AdvanceUntil([&] { return site.Count(403) >= (user == "admin" ? 7 : 4); }, 10, 5000));
        cache.Rebuild();
        SetOrgTreeEnvironment(&cache, site.corvex, 0);

        host.corvex = site.corvex;
        host.cache = &cache;
        host.programFolder = CString((programFolder.wstring() + L"/").c_str());
        dialog = std::make_unique<CPictureDlg>(host);
        // With windowAtStart false the dialog object exists without a window, yet the Dispatch
        // below still feeds it the login's events.
        if (windowAtStart) {
            ASSERT_TRUE(dialog->Create(nullptr));
        }
        Dispatch();
    }

    void TearDown() override
    {
        // A failed ASSERT makes Start return early, so there may be no dialog here.
        if (dialog)
            dialog->DestroyWindow();
        dialog.reset();
        // The environment was given the address of cache, which dies with the fixture, so it is
        // cleared before the next test.
        SetOrgTreeEnvironment(nullptr, static_cast<ICorvex*>(nullptr), 0);
        InstallSkinServices(SkinServices{});
    }

    // The program's dispatcher, for the map's events; heap parts the map does not take are freed.
    void Dispatch(int rounds = 4)
    {
        // Handling one event can make the dialog ask for more, such as a missing picture, whose
        // answer is a new event; hence several rounds.
        for (int round = 0; round < rounds; ++round) {
            site.Settle();
            for (LogicCommand event : site.TakeEvents()) {
                // The cache is renewed first, so the dialog handles the event against the new
                // device list.
                if (event.code == LOGIC_CMD_DEVICE_LIST_CHANGED)
                    cache.Rebuild();
                DispatchMapEvent(dialog.get(), event);
            }
            ui.Pump();
        }
    }

    void Show()
    {
        dialog->ShowFromToolbar(RECT{0, 0, 1024, 715});
        ui.Pump();
        Dispatch();
    }

    // The tree's items in order, depth first, as "text" with two spaces per level.
    std::vector<std::string> TreeLines()
    {
        std::vector<std::string> lines;
        std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
            for (; item != nullptr; item = dialog->mapTree.GetNextSiblingItem(item)) {
                lines.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') +
                                std::string(CStringA(dialog->mapTree.GetItemText(item)).GetString()));
                walk(dialog->mapTree.GetChildItem(item), depth + 1);
            }
        };
        walk(dialog->mapTree.GetRootItem(), 0);
        return lines;
    }

    // The whole line has to match, indent included, so "  Car park" finds neither "  Car park
    // west" nor a "Car park" one level deeper.
    bool HasLine(const std::string& line)
    {
        const auto lines = TreeLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Ignores the level: of several items with the same text it gives the first in itemKinds, and
    // null when there is none.
    HTREEITEM ItemOf(const std::string& text)
    {
        for (const auto& [item, kind] : dialog->itemKinds)
            if (std::string(CStringA(dialog->mapTree.GetItemText(item)).GetString()) == text)
                return item;
        return nullptr;
    }

    // Counts over the whole test, since host.posted is not emptied here.
    int PostedOf(int code, int kind)
    {
        int count = 0;
        for (const LogicCommand& record : host.posted)
            count += record.code == code && record.kind == kind ? 1 : 0;
        return count;
    }

    void Shot(const char* name)
    {
        if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(ui.Screenshot(dialog->GetSafeHwnd(), std::string(folder) + "/" + name));
        }
    }

    std::string user = "admin";
    // The program makes the map's window at its first showing; most tests look at the window alone.
    bool windowAtStart = true;
    // The order of declaration matters: source is built from site and cache from source, so each
    // follows what it uses.
    SiteFixture site;
    CorvexOrganizationSource source{site.corvex};
    COrganizationCache cache{&source};
    FakeMapHost host;
    std::filesystem::path programFolder;
    std::unique_ptr<CPictureDlg> dialog;
    vela::automation::Session ui;
};
