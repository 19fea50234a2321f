/*
 * Sets up the slice-analysis window on a logged-in simulated site and plays the part of the main
 * program around it. Requests the window posts are kept in the fake host, while the site's answers
 * are collected in Dispatch, stored in events and passed to the window's reply handlers. Nothing
 * moves by itself: virtual time and replies advance when a test calls Dispatch, directly or
 * through RunUntil and RunFor. The remaining helpers choose the cutting span, find screen points
 * for the mouse and read back counts and the play position.
 */
#pragma once
// The slice-analysis window on the simulated demonstration site, headless: the site logged in
// as the administrator, the organisation cache, and the program's routing of the search,
// playback and slice events to the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "FakePlaybackHost.h"
#include "PlaybackTestWindows.h"
#include "SiteSteps.h"
#include "automation/Automation.h"
#include "corvex/CorvexSimulator.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "model/OrganizationCache.h"
#include "model/OrganizationSource.h"
#include "platform/corvex/tests/site/SiteFixture.h"
#include "playback/SliceAnalyseDlg.h"
#include "skin/SkinServices.h"
#include "skin/tests/ProgramSkinBitmaps.h"
#include "win/Time.h"

class SliceAnalyseSite : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bitmaps must be installed before the window is created, since its skin is loaded
        // from them. TearDown removes them after the window is gone.
        InstallSkinServices(SkinServices{&ProgramSkinBitmap, nullptr});
        ASSERT_TRUE(site.LoginAndConnect());
        ASSERT_TRUE(site.WaitFor(403, 7));
        // Done after the login and the awaited event, because the cache reads the organisation
        // from the connected site.
        cache.Rebuild();
        host.corvex = site.corvex;
        host.cache = &cache;
        dialog = std::make_unique<CSliceAnalyseDlg>(host);
        ASSERT_TRUE(dialog->Create(&owner.window));
        // The tests click at fixed client points such as (991, 549), so the window gets a fixed
        // size.
        dialog->SetWindowPos(nullptr, 0, 0, 1010, 712, SWP_NOZORDER);
        dialog->showPlaybackPage = [this] { ++playbackPageShown; };
        dialog->sliceClosed = [this] { ++sliceClosed; };
        // The events of login and connection are dropped, so Dispatch passes on what follows the
        // window's creation.
        site.ClearEvents();
        ui.Pump();
    }

    void TearDown() override
    {
        // A failed assertion early in SetUp leaves the pointer null, and TearDown still runs then.
        if (dialog) {
            // Closing during an analysis asks a question. The Yes is arranged beforehand, because
            // the box opens inside CloseAnalysis and that call cannot return until it is answered.
            ui.WhenMessageBoxOpens(
                [](const vela::automation::ShownMessageBox& shown) { PostMessageW(shown.box, WM_COMMAND, IDYES, 0); });
            if (dialog->IsOpen())
                dialog->CloseAnalysis();
            // Delivers the answers to the closing requests while the window can still receive
            // them.
            Dispatch();
            dialog->DestroyWindow();
        }
        dialog.reset();
        InstallSkinServices(SkinServices{});
    }

    // The program's dispatcher, for the events of the slice window.
    void Dispatch()
    {
        site.Settle();
        for (LogicCommand& event : site.TakeEvents()) {
            // Kept before it is handed on, so a test can also look at events the switch below does
            // not route.
            events.push_back(event);
            switch (event.code) {
            case LOGIC_CMD_QUERY_RECORDS:
                // Passed on unfiltered: the window itself tells by the requester in the tag
                // whether the reply belongs to its own search.
                dialog->OnSearchRecordsReply(event);
                break;
            case LOGIC_CMD_START_PLAYBACK:
                // The start and position events carry the window id in wide32, the pause and stop
                // events carry it in channel. A handle of 0 means that the id is neither a slice
                // window nor the large one, so the event is left alone.
                if (dialog->FindPlayHandle(static_cast<int>(event.wide32)) != 0)
                    dialog->OnPlayRecordReply(event);
                break;
            case LOGIC_CMD_PAUSE_PLAYBACK:
                if (dialog->FindPlayHandle(event.channel) != 0)
                    dialog->OnPauseReply(event);
                break;
            case LOGIC_CMD_STOP_PLAYBACK:
                if (dialog->FindPlayHandle(event.channel) != 0)
                    dialog->OnStopPlayReply(event);
                break;
            case LOGIC_CMD_PLAYBACK_POS:
                if (dialog->FindPlayHandle(static_cast<int>(event.wide32)) != 0)
                    dialog->OnPlayProgressReply(event);
                break;
            case LOGIC_CMD_SLICE_OPENED:
                dialog->OnSliceOpenReply(event);
                break;
            case LOGIC_CMD_HIDE_SLICE_ZOOM:
                dialog->OnSlicePictureReply(event);
                break;
            default:
                break;
            }
        }
        ui.Pump();
    }
    // The condition is first tested after one step, never before it. The budget is virtual time,
    // so the default of 5000 ms allows 251 steps of 20 ms.
    bool RunUntil(const std::function<bool()>& condition, int budgetMs = 5000)
    {
        return StepUntil([this] { Dispatch(); }, condition, budgetMs);
    }
    void RunFor(int ms)
    {
        StepFor([this] { Dispatch(); }, ms);
    }

    std::vector<CorvexPlannedRecord> Planned(const char* deviceId, int channel)
    {
        std::vector<CorvexPlannedRecord> records(512);
        const int n = CorvexPlannedRecordings(site.corvex, deviceId, channel, PlatformTime(), records.data(),
                                              static_cast<int>(records.size()));
        // A zero or negative count leaves an empty list. At most 512 records fit the buffer.
        records.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        // Records of type 5 are left out, so they are not considered by Longest either.
        std::erase_if(records, [](const CorvexPlannedRecord& r) { return r.type == 5; });
        return records;
    }
    // The longest recording of the channel's day that is over.
    CorvexPlannedRecord Longest(const char* deviceId, int channel)
    {
        std::vector<CorvexPlannedRecord> records = Planned(deviceId, channel);
        // Starts with a length of zero: a channel without records yields an all-zero record, and
        // of two equally long ones the earlier stays.
        CorvexPlannedRecord best{};
        for (const CorvexPlannedRecord& r : records)
            if (r.endTime - r.beginTime > best.endTime - best.beginTime)
                best = r;
        return best;
    }
    // Opens the window at the moment and waits for the day search to end.
    bool OpenAt(const char* deviceId, int channel, std::int64_t moment)
    {
        dialog->OpenForChannel(deviceId, channel, moment);
        return RunUntil([&] { return dialog->IsSearchFinished(); });
    }
    void ChooseMinutes(int before, int after, int interval)
    {
        auto choose = [](CSkinCbx& combo, int minutes) {
            // The row order of the three combo boxes, so 10 minutes is row 3. A value missing from
            // this list leaves the combo as it was.
            const int rows[] = {1, 2, 5, 10, 15, 20, 30};
            for (int row = 0; row < 7; ++row)
                if (rows[row] == minutes)
                    combo.SetCurSel(row);
        };
        choose(dialog->Skin().beforeCombo, before);
        choose(dialog->Skin().afterCombo, after);
        choose(dialog->Skin().intervalCombo, interval);
    }
    // Needs both parts: no run is going on, and the index has passed the last slice.
    bool Placed() { return !dialog->IsAnalysing() && dialog->AnalysisIndex() >= dialog->SliceCount(); }
    // The centre of a visible place in screen coordinates, as the mouse needs them. The place
    // equals the slice index as long as the row has not been scrolled.
    POINT SlotPoint(int slot)
    {
        const RECT r = CSliceAnalyseDlg::SlotRect(slot);
        return ScreenPoint(dialog->GetSafeHwnd(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // With the default of -1 the window is not compared and every request of the code counts.
    int CountPosted(int code, int windowAt32 = -1) const
    {
        int n = 0;
        for (const LogicCommand& r : host.posted)
            n += r.code == code && (windowAt32 < 0 || r.wide32 == windowAt32);
        return n;
    }
    std::int64_t PlayTimeMs()
    {
        // Stays -1 if the call writes nothing, so tests read a negative value as no playback in
        // the large window. Otherwise the value is the recording's time in milliseconds since
        // 1970.
        std::int64_t ms = -1;
        CorvexGetPlaybackState(site.corvex, dialog->PlayWindowId(), &ms, nullptr, nullptr);
        return ms;
    }

    SiteFixture site;
    // The order of these members matters: the source needs the site, the cache the source, and the
    // window the host and its owner. Destruction runs the other way round.
    CorvexOrganizationSource source{site.corvex};
    COrganizationCache cache{&source};
    FakePlaybackHost host;
    vela::automation::Session ui;
    MessageLog owner{1024, 720};
    std::unique_ptr<CSliceAnalyseDlg> dialog;
    std::vector<LogicCommand> events;
    int playbackPageShown = 0;
    int sliceClosed = 0;
};
